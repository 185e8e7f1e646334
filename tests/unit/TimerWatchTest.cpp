/*
 * Drives a TimerWatch through its public calls while a fake clock moves the time, and checks the
 * box texts, captions, stored message and firings. The fixture builds a settings hive in a
 * temporary directory, hands the settings, the clock and a fake clipboard to the TimerWatch, and
 * reads the clock once; that starts a chain in which each look schedules the next. A test then
 * sets the three boxes, arms, lets whole seconds pass and reads the result. The fired signal is
 * recorded together with the box texts at that moment. Order matters: a mode switch rewrites the
 * boxes, so it comes before setting them, and arming comes last.
 */
#include "timer/TimerWatch.h"

#include "FakeClock.h"
#include "TempDir.h"
#include "core/LeadingNumber.h"
#include "core/Settings.h"
#include "platform/Clipboard.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "timer/TimeBox.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick {

namespace {

using Box = TimerWatch::Box;
using Mode = TimerWatch::Mode;
using test::FakeClock;

// An in-memory clipboard: a test presets what a read returns, a failed read included, and looks at
// what was written. The count starts at 1 and goes up by one per write.
class FakeClipboard : public Clipboard {
public:
    quint64 changeCount() override { return changes; }
    ClipboardReading read() override { return reading; }
    void setText(const QString& text) override
    {
        // A write replaces the whole reading, so a failure flag preset by a test is gone
        // afterwards.
        reading = {text, false, false};
        ++changes;
    }
    // Clearing is a write of a null text: it counts as a change and leaves a reading that
    // succeeded but holds nothing.
    void clear() override { setText(QString()); }

    // Tests assign to this directly, which changes the next read without raising the change count.
    ClipboardReading reading;
    quint64 changes = 1;
};

// Members are destroyed in the reverse order of their declaration. The clock timer and the watch
// go first, then the settings, the store, the hive and the directory under them, so an object is
// gone before what it was built from. A new member belongs below the ones it uses.
class TimerWatchTest : public ::testing::Test {
protected:
    // Builds the objects from the bottom up. A failed ASSERT here makes gtest skip the test body,
    // so no test runs on a missing directory or an unusable hive.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.valid());
        hive_ = std::make_unique<store::SqliteHive>(dir_.file("Lumarick.sqlite3"));
        ASSERT_TRUE(hive_->usable());
        store_ = std::make_unique<store::SettingsStore>(*hive_, nullptr, "/opt/lumarick/bin/lumarick");
        store_->prepareRegistry();
        settings_ = std::make_unique<Settings>(*store_);
        watch_ = std::make_unique<TimerWatch>(*settings_, clock_, clipboard_);
        // A connection to a lambda without a context object runs inside the emitting call, so the
        // boxes are read during the firing and not after it.
        QObject::connect(watch_.get(), &TimerWatch::fired, [this](const QString& text) {
            fired_.append(text);
            // What the boxes hold while the message window opens.
            boxesAtFire_.append(boxes());
        });
        wake_ = clock_.createTimer();
        // The clock's text is taken once, as the tab does when it is built.
        look();
    }

    // The clock timer as the tab runs it: each look schedules the next.
    void look()
    {
        // The return value is the wait in milliseconds until the next look. The fixture's clock
        // starts 400 ms into a second, so the first second change is 600 ms away.
        const int wait = watch_->readClock();
        // Restarting the timer from its own callback keeps the chain going. Without it the watch
        // would see no further ticks, however far the clock is advanced.
        wake_->start(wait, [this] { look(); });
    }

    // Lets the clock run for `n` second changes (the look just after each boundary included).
    void seconds(int n) { clock_.advance(qint64(n) * 1000); }

    // The texts go in unparsed, so a case can hand over signs, letters or an empty box.
    void setBoxes(const char* h, const char* m, const char* s)
    {
        watch_->timeBoxEdited(Box::Hours, QLatin1String(h));
        watch_->timeBoxEdited(Box::Minutes, QLatin1String(m));
        watch_->timeBoxEdited(Box::Seconds, QLatin1String(s));
    }

    // Joins the texts with single blanks, so an empty box shows as a gap: "0", "" and "0" give "0
    // 0", and three empty boxes give two blanks.
    QString boxes() const
    {
        return watch_->timeBox(Box::Hours) + QLatin1Char(' ') + watch_->timeBox(Box::Minutes) +
               QLatin1Char(' ') + watch_->timeBox(Box::Seconds);
    }
    // Laid out like boxes(), so the two can be compared with the same expected text.
    QString startingValues() const
    {
        return watch_->startingValue(Box::Hours) + QLatin1Char(' ') + watch_->startingValue(Box::Minutes) +
               QLatin1Char(' ') + watch_->startingValue(Box::Seconds);
    }
    // Reads through the settings and not from the watch, so a test sees what was written rather
    // than what the object holds in memory.
    QString stored() const { return settings_->readSetting(store::keys::timerMessage); }

    test::TempDir dir_;
    std::unique_ptr<store::SqliteHive> hive_;
    std::unique_ptr<store::SettingsStore> store_;
    std::unique_ptr<Settings> settings_;
    // 11:46:20 and 400 ms into the second, so that the second changes are not where the test starts.
    FakeClock clock_{QDateTime(QDate(2024, 6, 12), QTime(11, 46, 20, 400))};
    FakeClipboard clipboard_;
    std::unique_ptr<TimerWatch> watch_;
    std::unique_ptr<ClockTimer> wake_;
    QStringList fired_;
    // Filled in step with fired_: the entry at an index belongs to the firing at that index, so
    // both lists have to be emptied together.
    QStringList boxesAtFire_;
};

} // namespace

// The firing takes one tick more than the time set: 5 seconds show 0 0 0 on the fifth tick and
// fire on the sixth. Each case checks the first texts one by one, runs to the tick before the
// firing and takes the last tick alone, so a firing one tick early or late fails.
TEST_F(TimerWatchTest, ATimerCountsTheTicksDownAndFiresOnceBelowZero)
{
    struct Case {
        const char* h;
        const char* m;
        const char* s;
        std::vector<const char*> shown; // the boxes after the first ticks
        int firingTick;                 // h·3600 + m·60 + s + 1
    } cases[] = {
        {"0", "0", "5", {"0 0 4", "0 0 3", "0 0 2", "0 0 1", "0 0 0"}, 6},
        {"0", "0", "0", {}, 1},
        {"0", "1", "1", {"0 1 0", "0 0 59", "0 0 58"}, 62},
        {"1", "0", "0", {"0 59 59"}, 3601},
        {"", "", "", {}, 1}, // empty boxes count as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.h) + " " + c.m + " " + c.s);
        // The same watch and the same lists serve all cases, so the firing of the case before has
        // to be removed first.
        fired_.clear();
        boxesAtFire_.clear();
        setBoxes(c.h, c.m, c.s);
        watch_->activateOrStop();
        ASSERT_TRUE(watch_->armed());
        // Taken after the arming, which can rewrite the boxes. These are the texts that have to be
        // back after the firing.
        const QString start = boxes();
        for (const char* shown : c.shown) {
            seconds(1);
            EXPECT_EQ(boxes(), QLatin1String(shown));
        }
        // Runs up to the last tick before the firing: for 0 1 1 that is 62 - 1 - 3 = 58 ticks, for
        // 0 0 5 it is 6 - 1 - 5 = 0.
        seconds(c.firingTick - 1 - int(c.shown.size()));
        EXPECT_TRUE(fired_.isEmpty());
        EXPECT_TRUE(watch_->armed());
        // With a firing tick of 1 nothing has been counted yet, so the boxes still hold the
        // starting texts.
        EXPECT_EQ(boxes(), c.firingTick > 1 ? QStringLiteral("0 0 0") : start);

        seconds(1);
        ASSERT_EQ(fired_.size(), 1);
        EXPECT_EQ(fired_[0], QStringLiteral("The Timer has reached zero!"));
        // A slot of the signal sees zeros, even when the boxes started empty. The starting values
        // therefore have to be put back after the signal is emitted, not before.
        EXPECT_EQ(boxesAtFire_[0], QStringLiteral("0 0 0"));
        EXPECT_FALSE(watch_->armed());
        EXPECT_EQ(boxes(), start) << "the starting values are back for the next activation";
        EXPECT_EQ(watch_->activateCaption(), QStringLiteral("Activate Timer"));
        EXPECT_EQ(watch_->activateToolTip(), QStringLiteral("Activate the Timer"));
        seconds(10);
        EXPECT_EQ(fired_.size(), 1) << "one arming fires once";
        EXPECT_EQ(boxes(), start);
    }
}

// An edited message takes the place of the default text. One second on the Timer needs two ticks,
// the first to show 0 and the second to fire.
TEST_F(TimerWatchTest, TheFiringTimerShowsTheMessage)
{
    watch_->messageEdited(QStringLiteral("Tea is ready"));
    setBoxes("0", "0", "1");
    watch_->activateOrStop();
    seconds(2);
    EXPECT_EQ(fired_, QStringList{QStringLiteral("Tea is ready")});
}

// Hours are clamped to 99 for the Timer and 23 for the Watch, minutes and seconds to 59, and
// negative values to 0. A box already in range keeps its text as typed, so "07" keeps its zero and
// "1x" its letter. The resulting texts become the starting values.
TEST_F(TimerWatchTest, ArmingClampsTheValuesAndTakesThemAsTheStart)
{
    struct Case {
        Mode mode;
        const char* h;
        const char* m;
        const char* s;
        const char* armed;
    } cases[] = {
        {Mode::Timer, "0", "75", "0", "0 59 0"},
        {Mode::Timer, "150", "0", "0", "99 0 0"},
        {Mode::Timer, "30", "5", "99", "30 5 59"},
        {Mode::Timer, "-3", "-1", "-20", "0 0 0"},
        {Mode::Watch, "30", "00", "00", "23 00 00"},
        {Mode::Watch, "150", "60", "07", "23 59 07"},
        {Mode::Timer, "1x", "abc", "", "1x abc "}, // no leading number reads 0: nothing to clamp
        {Mode::Timer, "99999999999999999999999", "0", "0", "99 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.h) + " " + c.m + " " + c.s);
        // The switch has to come before the boxes are set: going to the Watch writes the next
        // quarter into them, and going back to the Timer writes zeros.
        if (c.mode == Mode::Timer)
            watch_->switchToTimer();
        else
            watch_->switchToWatch();
        setBoxes(c.h, c.m, c.s);
        watch_->activateOrStop();
        EXPECT_TRUE(watch_->armed());
        EXPECT_EQ(boxes(), QLatin1String(c.armed));
        EXPECT_EQ(startingValues(), QLatin1String(c.armed));
        EXPECT_TRUE(watch_->resetEnabled());
        // The call is a toggle. Without stopping here, the call in a following case of the same
        // mode could stop the run instead of arming it.
        watch_->activateOrStop();
        EXPECT_FALSE(watch_->armed());
    }
}

// An arming takes the boxes as they stand for the new start. The first run goes from 0 12 35 to 0
// 12 30, the second arms at 0 12 30, and that is what the reset brings back.
TEST_F(TimerWatchTest, AStoppedTimerCountsOnAndResetsToTheNewStart)
{
    setBoxes("0", "12", "35");
    watch_->activateOrStop();
    seconds(5);
    ASSERT_EQ(boxes(), QStringLiteral("0 12 30"));
    watch_->activateOrStop(); // stop: the remaining time stays
    EXPECT_FALSE(watch_->armed());
    EXPECT_TRUE(watch_->resetEnabled());
    // The looks go on while the Timer is stopped, so this shows that ticks without an arming leave
    // the boxes alone.
    seconds(3);
    EXPECT_EQ(boxes(), QStringLiteral("0 12 30"));

    watch_->activateOrStop();
    seconds(2);
    EXPECT_EQ(boxes(), QStringLiteral("0 12 28"));
    watch_->resetTime();
    EXPECT_FALSE(watch_->armed());
    EXPECT_EQ(boxes(), QStringLiteral("0 12 30")) << "the start of the last activation, not the first";
    EXPECT_EQ(watch_->activateCaption(), QStringLiteral("Activate Timer"));
}

// The seconds play no part: 11:44:59 gives 11 45, while 11:45:00 is already in that quarter's
// minute and gives 12 00. From 23:45 on the hour wraps to 0. The hour is written without a leading
// zero, minutes and seconds with two digits.
TEST_F(TimerWatchTest, TheNextFullQuarterIsAlwaysAfterTheCurrentMinute)
{
    struct Case {
        QTime now;
        const char* set;
    } cases[] = {
        {QTime(11, 46, 20), "12 00 00"}, {QTime(23, 52, 0), "0 00 00"},  {QTime(9, 5, 0), "9 15 00"},
        {QTime(11, 0, 0), "11 15 00"},   {QTime(11, 45, 0), "12 00 00"}, {QTime(11, 44, 59), "11 45 00"},
        {QTime(0, 29, 59), "0 30 00"},   {QTime(23, 45, 0), "0 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        clock_.setTime(c.now);
        // From the second case on the Watch mode is already active, so this also shows that a
        // repeated switch sets the quarter again.
        watch_->switchToWatch();
        EXPECT_EQ(boxes(), QLatin1String(c.set));
        EXPECT_FALSE(watch_->armed());
        // Spoils one box first, so that the reset has something to put right.
        watch_->timeBoxEdited(Box::Minutes, QStringLiteral("7"));
        watch_->resetTime();
        EXPECT_EQ(boxes(), QLatin1String(c.set)) << "the Watch's reset button sets the quarter again";
    }
}

TEST_F(TimerWatchTest, AWatchFiresOnItsExactSecondAndOnlyOnce)
{
    watch_->switchToWatch();
    // Five seconds ahead of the clock's 11:46:20.4. Four seconds lead to 11:46:24.4, and the fifth
    // crosses into the alarm's second.
    setBoxes("11", "46", "25");
    watch_->activateOrStop();
    seconds(4);
    EXPECT_TRUE(fired_.isEmpty()); // 11:46:24
    seconds(1);
    ASSERT_EQ(fired_, QStringList{QStringLiteral("The defined time has been reached!")});
    EXPECT_FALSE(watch_->armed());
    EXPECT_EQ(boxes(), QStringLiteral("11 46 25")) << "the alarm time stays";
    // An armed Watch blanks its colons on odd ticks, and the firing came on the fifth. The colons
    // have to be restored by the firing and cannot be left to the next blink.
    EXPECT_EQ(watch_->hoursUnit(), QStringLiteral(":"));
    EXPECT_EQ(watch_->minutesUnit(), QStringLiteral(":"));
    EXPECT_EQ(watch_->activateCaption(), QStringLiteral("Activate Watch"));
    EXPECT_EQ(watch_->activateToolTip(), QStringLiteral("Activate the Watch"));

    // The clock set back over the alarm: nothing is armed, nothing fires again.
    clock_.setTime(QTime(11, 46, 20, 500));
    // Ten seconds from 11:46:20.5 pass 11:46:25 once more.
    seconds(10);
    EXPECT_EQ(fired_.size(), 1);
}

// A time already past today is neither refused nor fired at once; the Watch stays armed until the
// time of day comes round again.
TEST_F(TimerWatchTest, AWatchForATimeEarlierTodayFiresTomorrowAtOneWakeUpASecond)
{
    watch_->switchToWatch();
    setBoxes("11", "46", "10");
    watch_->activateOrStop();
    const int wakeUpsBefore = clock_.wakeUps();
    // The alarm is 10.4 seconds earlier in the day than the start, so this is 86400000 - 10400 =
    // 86389600 ms.
    const qint64 toAlarm = clock_.now().msecsTo(QDateTime(QDate(2024, 6, 13), QTime(11, 46, 10)));
    // Less 600 ms, this is 86389 whole seconds. One second change falls into each of them, which
    // gives the expected 24 * 3600 - 11 wake-ups.
    clock_.advance(toAlarm - 600); // through midnight to 11:46:09.4 tomorrow
    EXPECT_TRUE(fired_.isEmpty());
    EXPECT_TRUE(watch_->armed());
    // The clock woke the program once per second change, not eight times a second.
    EXPECT_EQ(clock_.wakeUps() - wakeUpsBefore, 24 * 3600 - 11);
    seconds(1);
    EXPECT_EQ(fired_.size(), 1);
}

// A Watch fires in the second it was set to, when a look sees that second. A time that the clock
// has jumped over is not made up for afterwards.
TEST_F(TimerWatchTest, ASecondThatNoTickSeesIsPassedOver)
{
    watch_->switchToWatch();
    setBoxes("11", "46", "30");
    watch_->activateOrStop();
    // The clock set forward over the alarm (or the machine asleep through it).
    clock_.setTime(QTime(11, 50, 0, 400));
    seconds(5);
    EXPECT_TRUE(fired_.isEmpty());
    EXPECT_TRUE(watch_->armed()) << "it stays armed until the time of day comes back";
}

// The countdown goes by looks and not by elapsed clock time, unlike the Watch. Jumps to 18:00 and
// back to 9:00 leave the count at one step per second let pass: 3, 2, 1, 0, then the firing.
TEST_F(TimerWatchTest, ACountdownCountsTicksWhateverTheClockDoes)
{
    setBoxes("0", "0", "5");
    watch_->activateOrStop();
    seconds(2);
    EXPECT_EQ(boxes(), QStringLiteral("0 0 3"));
    clock_.setTime(QTime(18, 0, 0, 400)); // set forward by hours: still one tick
    seconds(1);
    EXPECT_EQ(boxes(), QStringLiteral("0 0 2"));
    clock_.setTime(QTime(9, 0, 0, 400)); // set back
    seconds(1);
    EXPECT_EQ(boxes(), QStringLiteral("0 0 1"));
    seconds(1);
    EXPECT_EQ(boxes(), QStringLiteral("0 0 0"));
    EXPECT_TRUE(fired_.isEmpty());
    seconds(1);
    EXPECT_EQ(fired_.size(), 1);
    seconds(60);
    EXPECT_EQ(fired_.size(), 1);
}

TEST_F(TimerWatchTest, TheClockTextFollowsTheSecondWithinItsFirstMilliseconds)
{
    // The look comes just after each boundary, so the text changes once per second, on time.
    const QLocale locale = QLocale::system();
    const QString format = TimerWatch::clockFormat(locale);
    EXPECT_EQ(watch_->clockText(), locale.toString(QTime(11, 46, 20), format));
    clock_.advance(599); // 11:46:20.999
    EXPECT_EQ(watch_->clockText(), locale.toString(QTime(11, 46, 20), format));
    // One millisecond reaches the second change and the rest reaches the look scheduled behind it.
    // Until that look the clock text is still the old one.
    clock_.advance(1 + TimerWatch::kLookAfterSecondMs);
    EXPECT_EQ(watch_->clockText(), locale.toString(QTime(11, 46, 21), format));
    // Keeps the text less than an eighth of a second behind the clock.
    EXPECT_LT(TimerWatch::kLookAfterSecondMs, 125);
}

// The colons go blank on the first tick after the arming and then alternate. Both ways of stopping
// have to leave them shown, whatever phase the blinking is in.
TEST_F(TimerWatchTest, AnArmedWatchBlinksItsColons)
{
    watch_->switchToWatch();
    EXPECT_EQ(watch_->hoursUnit(), QStringLiteral(":"));
    EXPECT_EQ(watch_->secondsUnit(), QString());
    EXPECT_TRUE(watch_->unitLabelsCentred());
    seconds(2);
    EXPECT_EQ(watch_->hoursUnit(), QStringLiteral(":")) << "an unarmed Watch does not blink";

    watch_->activateOrStop();
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        seconds(1);
        seen << watch_->hoursUnit() + QLatin1Char('|') + watch_->minutesUnit();
    }
    // The arming itself does not blank them; the first tick does. An entry of a bare bar means
    // that hours and minutes were blank together.
    EXPECT_EQ(seen, (QStringList{"|", ":|:", "|", ":|:"}));
    seconds(1); // both blank
    watch_->activateOrStop();
    EXPECT_EQ(watch_->hoursUnit(), QStringLiteral(":"));
    EXPECT_EQ(watch_->minutesUnit(), QStringLiteral(":"));

    seconds(1);
    // Arms again, so that the other way of stopping, stopTimerWatch, is tried one tick into the
    // blinking.
    watch_->activateOrStop();
    seconds(1);
    watch_->stopTimerWatch();
    EXPECT_EQ(watch_->hoursUnit(), QStringLiteral(":"));
    EXPECT_EQ(watch_->minutesUnit(), QStringLiteral(":"));

    // A Timer never blinks.
    watch_->switchToTimer();
    watch_->activateOrStop();
    seconds(2);
    EXPECT_EQ(watch_->hoursUnit(), QStringLiteral("h"));
    EXPECT_EQ(watch_->minutesUnit(), QStringLiteral("m"));
    EXPECT_EQ(watch_->secondsUnit(), QStringLiteral("s"));
}

// Goes from the start state through an armed Timer, the Watch and an armed Watch back to the
// Timer. A mode switch while armed has to disarm, and the captions have to follow both the mode
// and the arming.
TEST_F(TimerWatchTest, CaptionsFollowTheModeAndTheArming)
{
    // The expected texts of one mode while it is not armed. The frame text is also the word from
    // which the armed captions are built; c47 is compared with canSwitchToTimer and c48 with
    // canSwitchToWatch.
    struct Row {
        const char* c45;
        const char* tip45;
        const char* c46;
        const char* tip46;
        const char* frame;
        bool c47;
        bool c48;
    };
    const Row timer{"Activate Timer",
                    "Activate the Timer",
                    "Reset Timer to starting value",
                    "Reset the Timer to the last starting value",
                    "Timer",
                    false,
                    true};
    const Row watch{"Activate Watch",
                    "Activate the Watch",
                    "Set Watch to next full quarter",
                    "Set the Watch to the next full quarter hour (from now on)",
                    "Watch",
                    true,
                    false};
    // Arming changes just the two activate texts, for example to "Stop Timer" and "Deactivate the
    // Timer". The reset texts, the mode text and the two switches stay as they are.
    auto expectRow = [this](const Row& r, bool armed) {
        EXPECT_EQ(watch_->armed(), armed);
        EXPECT_EQ(watch_->activateCaption(),
                  armed ? QStringLiteral("Stop ") + QLatin1String(r.frame) : QLatin1String(r.c45));
        EXPECT_EQ(watch_->activateToolTip(), armed
                                                 ? QStringLiteral("Deactivate the ") + QLatin1String(r.frame)
                                                 : QLatin1String(r.tip45));
        EXPECT_EQ(watch_->resetCaption(), QLatin1String(r.c46));
        EXPECT_EQ(watch_->resetToolTip(), QLatin1String(r.tip46));
        EXPECT_EQ(watch_->modeText(), QLatin1String(r.frame));
        EXPECT_EQ(watch_->canSwitchToTimer(), r.c47);
        EXPECT_EQ(watch_->canSwitchToWatch(), r.c48);
    };

    // The start state.
    expectRow(timer, false);
    EXPECT_EQ(boxes(), QStringLiteral("0 0 0"));
    EXPECT_EQ(startingValues(), QStringLiteral("  "));
    EXPECT_FALSE(watch_->resetEnabled());

    watch_->activateOrStop();
    expectRow(timer, true);
    watch_->switchToWatch();
    expectRow(watch, false);
    EXPECT_TRUE(watch_->resetEnabled());
    EXPECT_EQ(startingValues(), QStringLiteral("0 0 0")) << "the Watch leaves the starting values";
    watch_->activateOrStop();
    expectRow(watch, true);
    // The armed Watch took its quarter, 12 00 00, as starting values. The switch back has to
    // replace them with zeros and disable the reset again.
    watch_->switchToTimer();
    expectRow(timer, false);
    EXPECT_FALSE(watch_->resetEnabled());
    EXPECT_EQ(boxes(), QStringLiteral("0 0 0"));
    EXPECT_EQ(startingValues(), QStringLiteral("0 0 0"));
    EXPECT_FALSE(watch_->unitLabelsCentred());
}

// The touched box is emptied and the others keep their texts, so 0 5 0 becomes "0  0" with a gap
// in the middle.
TEST_F(TimerWatchTest, TouchingATimeBoxEmptiesItAndStops)
{
    setBoxes("0", "5", "0");
    watch_->activateOrStop();
    watch_->timeBoxTouched(Box::Minutes);
    EXPECT_FALSE(watch_->armed());
    EXPECT_EQ(boxes(), QStringLiteral("0  0"));
    EXPECT_EQ(watch_->activateCaption(), QStringLiteral("Activate Timer"));
    // Not armed: the box is emptied all the same.
    watch_->timeBoxTouched(Box::Hours);
    EXPECT_EQ(boxes(), QStringLiteral("  0"));
}

// The Watch pads minutes and seconds to two digits but not the hours; the Timer drops leading
// zeros. An empty or unreadable box becomes zero. Leaving clamps the hours to 59 as well, so 75
// becomes 59 in both modes, while arming uses the limits 99 and 23.
TEST_F(TimerWatchTest, LeavingATimeBoxWritesItInTheModesWay)
{
    struct Case {
        Mode mode;
        Box box;
        const char* typed;
        const char* left;
    } cases[] = {
        {Mode::Watch, Box::Minutes, "7", "07"},  {Mode::Timer, Box::Minutes, "07", "7"},
        {Mode::Watch, Box::Seconds, "", "00"},   {Mode::Timer, Box::Seconds, "", "0"},
        {Mode::Watch, Box::Seconds, "0", "00"},  {Mode::Watch, Box::Minutes, "75", "59"},
        {Mode::Watch, Box::Minutes, "-4", "00"}, {Mode::Timer, Box::Minutes, "-4", "0"},
        {Mode::Timer, Box::Hours, "75", "59"},   {Mode::Watch, Box::Hours, "75", "59"},
        {Mode::Watch, Box::Hours, "7", "7"},     {Mode::Watch, Box::Hours, "", "0"},
        {Mode::Timer, Box::Hours, "05", "5"},    {Mode::Watch, Box::Minutes, "abc", "00"},
        {Mode::Watch, Box::Minutes, "45", "45"}, {Mode::Timer, Box::Seconds, "59", "59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode == Mode::Watch ? "Watch " : "Timer ") + std::to_string(int(c.box)) +
                     " \"" + c.typed + "\"");
        if (c.mode == Mode::Watch)
            watch_->switchToWatch();
        else
            watch_->switchToTimer();
        watch_->timeBoxEdited(c.box, QLatin1String(c.typed));
        watch_->timeBoxLeft(c.box);
        EXPECT_EQ(watch_->timeBox(c.box), QLatin1String(c.left));
    }
}

// The first argument is the text already in the box, so two characters there refuse even a digit.
// The Arabic-Indic three is a digit to Unicode, so a test with QChar::isDigit would let it in.
TEST_F(TimerWatchTest, TheKeyFilterLetsInAtMostTwoDigits)
{
    EXPECT_TRUE(TimeBox::acceptsKey(QString(), QLatin1Char('0')));
    EXPECT_TRUE(TimeBox::acceptsKey(QStringLiteral("1"), QLatin1Char('9')));
    EXPECT_FALSE(TimeBox::acceptsKey(QStringLiteral("12"), QLatin1Char('3')));
    EXPECT_FALSE(TimeBox::acceptsKey(QString(), QLatin1Char('a')));
    EXPECT_FALSE(TimeBox::acceptsKey(QString(), QLatin1Char('-')));
    EXPECT_FALSE(TimeBox::acceptsKey(QString(), QChar(0x0663))); // an Arabic-Indic three
}

// Leading blanks and a sign directly before the digits are read, and the number ends at the first
// other character: "5.9" gives 5, "- 4" gives 0. Too many digits end at 10^15 and do not overflow.
TEST_F(TimerWatchTest, NumbersAreTheLeadingDecimalNumberOfATextBox)
{
    struct Case {
        const char* text;
        qint64 value;
    } cases[] = {
        {"", 0},       {"abc", 0}, {" 7", 7},  {"07", 7},  {"-3", -3},
        {"12abc", 12}, {"+5", 5},  {"5.9", 5}, {"- 4", 0}, {"99999999999999999999999", 1'000'000'000'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber::timeBoxNumber(QLatin1String(c.text)), c.value) << c.text;
}

// An edit is written to the settings at once, line breaks included, so nothing has to be saved
// when the program ends.
TEST_F(TimerWatchTest, TheMessageIsStoredAtEveryChange)
{
    watch_->messageEdited(QStringLiteral("Call Anna"));
    EXPECT_EQ(stored(), QStringLiteral("Call Anna"));
    watch_->messageEdited(QStringLiteral("Call Anna\nat noon"));
    EXPECT_EQ(stored(), QStringLiteral("Call Anna\nat noon"));

    // A new object, as after a restart, gets it back.
    TimerWatch later(*settings_, clock_, clipboard_);
    later.restoreMessage();
    EXPECT_EQ(later.message(), QStringLiteral("Call Anna\nat noon"));
    EXPECT_EQ(later.mode(), Mode::Timer);
    EXPECT_EQ(later.timeBox(Box::Hours), QStringLiteral("0"));

    watch_->clearMessage();
    EXPECT_EQ(watch_->message(), QString());
    EXPECT_EQ(settings_->readSetting(QStringLiteral("MessageEntry"), QStringLiteral("MessageEntry"),
                                     QStringLiteral("<missing>")),
              QStringLiteral("<missing>")); // an empty value reads as the default
}

// Both clipboard transfers stop an armed Timer, as does clearMessageAndStop, while clearMessage
// leaves it running. Arming is a toggle, so the arming calls below rely on the stop before them.
TEST_F(TimerWatchTest, TheClipboardButtonsStopAndMoveTheMessage)
{
    setBoxes("0", "1", "0");
    watch_->activateOrStop();
    // A carriage return with a line feed is one line break and a lone carriage return another;
    // both arrive as a single line feed.
    clipboard_.reading.text = QStringLiteral("Line one\r\nLine two\rthree");
    watch_->messageFromClipboard();
    EXPECT_FALSE(watch_->armed());
    EXPECT_EQ(watch_->message(), QStringLiteral("Line one\nLine two\nthree"));
    EXPECT_EQ(stored(), watch_->message());

    // A reading that failed leaves the message as it is.
    clipboard_.reading = {QString(), true, false};
    // The reading's text is empty too, so the failure flag has to be looked at first or the
    // message would be lost.
    watch_->messageFromClipboard();
    EXPECT_EQ(watch_->message(), QStringLiteral("Line one\nLine two\nthree"));
    // A clipboard without text gives the empty message.
    clipboard_.reading = {};
    watch_->messageFromClipboard();
    EXPECT_EQ(watch_->message(), QString());

    watch_->messageEdited(QStringLiteral("Back to work"));
    watch_->activateOrStop();
    watch_->messageToClipboard();
    EXPECT_FALSE(watch_->armed());
    EXPECT_EQ(clipboard_.reading.text, QStringLiteral("Back to work"));

    // Clear stops; clearing only the text leaves the Timer armed.
    watch_->activateOrStop();
    watch_->clearMessage();
    EXPECT_TRUE(watch_->armed());
    watch_->messageEdited(QStringLiteral("x"));
    watch_->clearMessageAndStop();
    EXPECT_FALSE(watch_->armed());
    EXPECT_EQ(watch_->message(), QString());
}

// The limit of 16362 counts characters and not UTF-16 units, so 16362 pairs stay whole at 32724
// units. In the last case 16361 letters and one pair fill the limit, and the "d" behind them is
// dropped.
TEST_F(TimerWatchTest, AClipboardMessageIsCutToWholeCharacters)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case {
        QString text;
        QString kept;
    } cases[] = {
        {QString(20000, QLatin1Char('a')), QString(16362, QLatin1Char('a'))},
        {QString(16362, QLatin1Char('b')), QString(16362, QLatin1Char('b'))},
        {pair.repeated(16362), pair.repeated(16362)},
        {pair.repeated(16363), pair.repeated(16362)},
        {QString(16361, QLatin1Char('c')) + pair + QStringLiteral("d"),
         QString(16361, QLatin1Char('c')) + pair},
    };
    for (const Case& c : cases) {
        clipboard_.reading.text = c.text;
        watch_->messageFromClipboard();
        EXPECT_EQ(watch_->message().size(), c.kept.size());
        EXPECT_EQ(watch_->message(), c.kept);
    }
}

// Needs no fixture, since the format follows from the locale alone. The locale decides on leading
// zeros, the separator, the AM/PM mark and the digits, which for fa_IR are not the ASCII ones.
TEST(TimerWatchClock, TheClockFormatHasSecondsAndNoTimeZone)
{
    struct Case {
        const char* locale;
        QTime time;
        const char* shown;
    } cases[] = {
        {"C", QTime(9, 5, 7), "09:05:07"},
        {"en_US", QTime(21, 5, 7), "9:05:07 PM"},
        {"de_DE", QTime(9, 5, 7), "09:05:07"},
        {"fi_FI", QTime(9, 5, 7), "9.05.07"},
        {"fa_IR", QTime(9, 5, 7), "\u06F9:\u06F0\u06F5:\u06F0\u06F7"},
    };
    for (const Case& c : cases) {
        const QLocale locale{QLatin1String(c.locale)};
        EXPECT_EQ(locale.toString(c.time, TimerWatch::clockFormat(locale)), QString::fromUtf8(c.shown))
            << c.locale << " " << TimerWatch::clockFormat(locale).toStdString();
    }
}

} // namespace lumarick
