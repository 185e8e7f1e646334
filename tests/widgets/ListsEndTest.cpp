// The end of the lists while another program holds the store.
#include "TestShell.h"
#include "lists/ClipboardWatcher.h"
#include "lists/Lists.h"
#include "platform/QtClipboard.h"
#include "unit/OtherWriter.h"

#include <gtest/gtest.h>
#include <memory>

namespace lumarick::test {
namespace {

// A setting written while the lists are being destroyed meets the held store and waits, as any such
// write does, but the retry timer that its notice would start is already gone (a start of it is a
// use after free, which the sanitizer build reports). The watcher is destroyed after that timer and
// before the storage: its destroyed signal is that moment.
TEST(ListsEnd, AWriteThatMeetsAHeldStoreWhileTheListsGoStartsNoRetry)
{
    TestShell shell;
    ASSERT_TRUE(shell.usable());
    ASSERT_TRUE(shell.store("Warning", "before"));
    QtClipboard clipboard;
    auto lists = std::make_unique<Lists>(shell.settings(), shell.prompt, shell.windows, clipboard);
    OtherWriter other(shell.storeFile());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    bool written = false;
    QObject::connect(&lists->watcher(), &QObject::destroyed,
                     [&] { written = shell.store("Warning", "while the lists go"); });
    lists.reset();
    EXPECT_TRUE(written) << "a write that meets a held store is kept to be tried again";
    EXPECT_TRUE(shell.settings().store().writesPending());

    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_TRUE(shell.settings().store().retryPendingWrites());
    EXPECT_EQ(shell.stored("Warning"), QStringLiteral("while the lists go"));
}

} // namespace
} // namespace lumarick::test
