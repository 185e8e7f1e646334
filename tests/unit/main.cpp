#include <QCoreApplication>
#include <gtest/gtest.h>

// An application object without a display: the core classes' timers and queued signals run in its
// event loop (QTest::qWait and qWaitFor turn it), so that their timing is tested here rather than in
// the widget tier. Nothing of Qt Gui or Widgets is linked.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
