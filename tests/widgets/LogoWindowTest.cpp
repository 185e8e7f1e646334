#include "calc/LogoWindow.h"

#include "TestShell.h"
#include "calc/LogoWindowNames.h"
#include "widgets/InfoWindowSize.h"
#include "widgets/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumarick {

namespace {

namespace logoWindow = names::logoWindow;

using test::showActive;
using test::TestShell;

// The first three texts take turns in the first-discovery animation, in this order; the fourth
// belongs to the animation that plays when DHO is already stored. They are compared as whole
// strings.
const char* const kAdded = "Dec/Hex/Oct Converter added to Calc!";
const char* const kGoThere = "Go there and click on the text box!";
const char* const kKeyboardOnly = "(Converts Keyboard Input only)";
const char* const kAlready = "Dec/Hex/Oct Converter already discovered!";

// What the window shows after a tick: which words are up, the announcement's text and colour
// ("plain" for the button-text colour), and the timer's interval for the next tick.
struct Frame {
    // Both words are false in the pause after "egg", when the announcement changes or is hidden.
    bool easter;
    bool egg;
    const char* announcement; // nullptr: hidden
    // Read only when there is an announcement, so frames without one leave it empty.
    const char* colour;
    // Read after the tick, so it is how long this frame stays up, not how long the one before it
    // did.
    int interval;
};

class LogoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test works on an
        // unusable store.
        ASSERT_TRUE(shell_.usable());
        // The information window's stand-in, somewhere off the centre.
        over_.setFixedSize(pixelSizeFromTwips(&over_, kInfoWindowWidthTwips, kInfoWindowHeightTwips));
        // The odd position lets the geometry check tell a window that follows this widget from one
        // that was merely centred or left at the origin.
        over_.move(37, 41);
        over_.show();
    }

    void TearDown() override
    {
        // After a test that closed the window this pointer may be null, and deleting null does
        // nothing. The window has to go before over_ and shell_, with which it was built.
        delete logo_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Replaces logo_ without deleting what it pointed to, so a test that opens the window
    // repeatedly must close it and flush its deletion first. The check is EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    LogoWindow* open()
    {
        logo_ = new LogoWindow(shell_.settings(), shell_.windows, &over_, IntervalTimer::Mode::Manual);
        EXPECT_TRUE(showActive(logo_));
        return logo_;
    }

    // A name that is not found is reported but null is still returned, and the callers use the
    // result at once.
    QLabel* label(const char* name) const
    {
        auto* l = logo_->findChild<QLabel*>(QLatin1String(name));
        EXPECT_NE(l, nullptr) << name;
        return l;
    }

    // Turns a colour into the word used in the frame tables. The palette colour is looked up in
    // the open window, so "plain" follows the platform's theme. A colour that fits none of the
    // three comes back as its hex name, which then shows in the failure message.
    std::string colourName(const QColor& c) const
    {
        if (c == QColor(255, 0, 0))
            return "red";
        if (c == QColor(0, 0, 255))
            return "blue";
        if (c == logo_->palette().color(QPalette::ButtonText))
            return "plain";
        return c.name().toStdString();
    }

    // Ticks the timer once per expected frame and compares what shows.
    void expectFrames(IntervalTimer* timer, const std::vector<Frame>& frames)
    {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            // fire() answers false when the timer is not running, so a stopped animation ends the
            // comparison here instead of failing on every later frame.
            ASSERT_TRUE(timer->fire());
            const Frame& f = frames[i];
            QLabel* announcement = label(logoWindow::kAnnouncementLabel);
            // isVisible() is true only if the window is visible too, which open() has seen to.
            EXPECT_EQ(label(logoWindow::kEasterLabel)->isVisible(), f.easter);
            EXPECT_EQ(label(logoWindow::kEggLabel)->isVisible(), f.egg);
            EXPECT_EQ(announcement->isVisible(), f.announcement != nullptr);
            if (f.announcement) {
                EXPECT_EQ(announcement->text(), QLatin1String(f.announcement));
                EXPECT_EQ(colourName(announcement->palette().color(QPalette::WindowText)), f.colour);
            }
            EXPECT_EQ(timer->interval(), f.interval);
        }
    }

    // Declared first and so destroyed last, after the widget the windows were placed over.
    TestShell shell_;
    QWidget over_;
    QPointer<LogoWindow> logo_;
};

TEST_F(LogoWindowTest, LiesExactlyOverTheInformationWindowAndUnlocksTheConverter)
{
    // This must be read before open(), since opening the window is what stores the value.
    EXPECT_EQ(shell_.stored("DHO"), QStringLiteral("<missing>"));
    LogoWindow* logo = open();
    EXPECT_EQ(logo->objectName(), QLatin1String(logoWindow::kWindow));
    EXPECT_EQ(logo->windowTitle(), QStringLiteral("Easter Egg: You've discovered the Quorvel Logo"));
    EXPECT_FALSE(logo->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(logo->frameGeometry(), over_.frameGeometry());
    EXPECT_EQ(shell_.stored("DHO"), QStringLiteral("1"));

    // It cannot be moved away.
    logo->move(logo->pos() + QPoint(40, 25));
    // The window may be put back only once events are handled, hence a wait and not a plain
    // comparison.
    WAIT_EQ(logo->pos(), over_.pos());
}

TEST_F(LogoWindowTest, AWindowManagersCloseIsRefused)
{
    LogoWindow* logo = open();
    EXPECT_FALSE(test::closeFromWindowManager(logo));
    // If the refused close had still scheduled a deletion, it would take effect here and the next
    // check would see null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(logo_.isNull());
    EXPECT_TRUE(logo->isVisible());
    // The program's own close (a click on the picture, the end) still closes it.
    logo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logo_.isNull() || !logo_->isVisible());
}

TEST_F(LogoWindowTest, FirstDiscoveryAnimation)
{
    LogoWindow* logo = open();
    // Nothing is stored under DHO yet, so the first-discovery timer is the one that runs.
    EXPECT_TRUE(logo->firstDiscoveryTimer()->isEnabled());
    EXPECT_FALSE(logo->rediscoveryTimer()->isEnabled());
    EXPECT_EQ(logo->firstDiscoveryTimer()->interval(), 500);
    EXPECT_FALSE(label(logoWindow::kEasterLabel)->isVisible());
    EXPECT_FALSE(label(logoWindow::kEggLabel)->isVisible());
    EXPECT_FALSE(label(logoWindow::kAnnouncementLabel)->isVisible());

    // The beat is "easter" for 0.5 s, "egg" for 0.5 s, then a text that stands alone for 2 s and
    // remains while the two words come again. One text thus takes 3 s and the three take 9 s: the
    // first appears at 1.5 s and returns at 10.5 s.
    expectFrames(logo->firstDiscoveryTimer(),
                 {
                     {true, false, nullptr, "", 500},       // 0.5 s
                     {false, true, nullptr, "", 500},       // 1 s
                     {false, false, kAdded, "plain", 2000}, // 1.5 s, stays
                     {true, false, kAdded, "plain", 500},   // 3.5 s
                     {false, true, kAdded, "plain", 500},
                     {false, false, kGoThere, "blue", 2000}, // 4.5 s
                     {true, false, kGoThere, "blue", 500},
                     {false, true, kGoThere, "blue", 500},
                     {false, false, kKeyboardOnly, "red", 2000}, // 7.5 s
                     {true, false, kKeyboardOnly, "red", 500},
                     {false, true, kKeyboardOnly, "red", 500},
                     {false, false, kAdded, "plain", 2000}, // 10.5 s: the cycle again
                 });
    EXPECT_FALSE(logo->rediscoveryTimer()->fire()) << "the other animation never runs";
}

TEST_F(LogoWindowTest, AlreadyDiscoveredAnimation)
{
    // The value has to be there before open(), because the animation is chosen from what the store
    // held before.
    ASSERT_TRUE(shell_.store("DHO", QStringLiteral("1")));
    LogoWindow* logo = open();
    EXPECT_FALSE(logo->firstDiscoveryTimer()->isEnabled());
    EXPECT_TRUE(logo->rediscoveryTimer()->isEnabled());

    // Here the announcement does not stay behind the words: it is up for 2 s, then come a blank,
    // "easter" and "egg" of 0.5 s each. The cycle is 3.5 s, so the text shows at 1.5 s and again
    // at 5 s.
    expectFrames(logo->rediscoveryTimer(), {
                                               {true, false, nullptr, "", 500},
                                               {false, true, nullptr, "", 500},
                                               {false, false, kAlready, "plain", 2000},
                                               {false, false, nullptr, "", 500}, // a blank half second
                                               {true, false, nullptr, "", 500},
                                               {false, true, nullptr, "", 500},
                                               {false, false, kAlready, "plain", 2000},
                                           });
    EXPECT_EQ(shell_.stored("DHO"), QStringLiteral("1"));
}

TEST_F(LogoWindowTest, OnlyAClickOnThePictureOrALabelClosesIt)
{
    // With "1" the main window gives up its topmost place while the logo window is open and takes
    // it back afterwards; both halves are checked for each target.
    ASSERT_TRUE(shell_.store("AlwaysOnTop", QStringLiteral("1")));
    makeTopmost(&shell_.main());
    const char* targets[] = {logoWindow::kPicture, logoWindow::kAnnouncementLabel, logoWindow::kEasterLabel,
                             logoWindow::kEggLabel};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        LogoWindow* logo = open();
        EXPECT_FALSE(isTopmost(&shell_.main())) << "the on-top rule lets it lie above the main window";
        QTest::keyClick(logo, Qt::Key_Escape);
        EXPECT_TRUE(logo->isVisible()) << "Escape does not close it";

        QLabel* l = label(target);
        // No tick has been fired, so the three words are still hidden and have to be shown by
        // hand.
        l->show(); // the words are clickable while they show
        QTest::mouseClick(l, Qt::LeftButton);
        EXPECT_TRUE(logo_.isNull() || !logo_->isVisible());
        EXPECT_TRUE(isTopmost(&shell_.main()));
        // Needed before the next round, where open() overwrites logo_.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(logo_.isNull());
    }

    // The keyboard's way to click the picture.
    LogoWindow* logo = open();
    // Return closes the window although Escape, tried above, does not.
    QTest::keyClick(logo, Qt::Key_Return);
    EXPECT_TRUE(logo_.isNull() || !logo_->isVisible());
}

} // namespace

} // namespace lumarick
