// The Wayland clipboard reader against a real compositor: run by tests/e2e/wayland/run.sh inside its
// sway session (WAYLAND_DISPLAY set), with wl-copy and wl-paste as the other programs.
#include "platform/WaylandSelection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace lumarick {
namespace {

using namespace std::chrono_literals;

// Runs a shell command line. wl-copy forks its serving process into the background by itself; that
// process must not hold our output open, or whoever reads it would wait for it to end.
int sh(const std::string& command)
{
    return std::system(("(" + command + ") </dev/null >/dev/null 2>&1").c_str());
}

std::string paste()
{
    std::string out;
    if (FILE* pipe = ::popen("timeout 5 wl-paste --no-newline 2>/dev/null", "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class WaylandReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr) << "run inside the Wayland tier's session";
        ASSERT_TRUE(reader.start()) << "no compositor with data-control";
        // The first fetch tells what the clipboard held at the start.
        ASSERT_TRUE(next(5s).has_value());
    }

    // The next reading the reader delivers, if one comes in time.
    std::optional<ClipboardReading> next(std::chrono::milliseconds timeout)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            for (SelectionResult& result : reader.take())
                pending.push_back(std::move(result.reading));
            if (!pending.empty()) {
                ClipboardReading reading = std::move(pending.front());
                pending.pop_front();
                return reading;
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }
    std::deque<ClipboardReading> pending;

    // Readings until one has this text (or the time is up); the last one seen.
    std::optional<ClipboardReading> until(const QString& text, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::optional<ClipboardReading> last;
        while (std::chrono::steady_clock::now() < end) {
            if (auto reading = next(50ms)) {
                last = reading;
                if (reading->text == text && !reading->failed)
                    return last;
            }
        }
        return last;
    }

    WaylandSelection reader{nullptr, [this] { lost = true; }};
    std::atomic<bool> lost{false};
};

TEST_F(WaylandReaderTest, TextOfAnotherProgramArrivesWithoutFocus)
{
    ASSERT_EQ(sh("wl-copy 'from wl-copy'"), 0);
    const auto reading = until(QStringLiteral("from wl-copy"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, QStringLiteral("from wl-copy"));
    EXPECT_FALSE(reading->secret);
    EXPECT_FALSE(lost);
}

TEST_F(WaylandReaderTest, HugeTextIsReadOnlyAsFarAsItsBeginningIsKept)
{
    ASSERT_EQ(sh("head -c 20000000 /dev/zero | tr '\\0' x | wl-copy"), 0);
    const auto reading = next(10s);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->failed);
    EXPECT_EQ(reading->text.size(), WaylandSelection::kKeptBytes);
    EXPECT_EQ(reading->text.count(QLatin1Char('x')), reading->text.size());
}

TEST_F(WaylandReaderTest, InvalidUtf8AndNulsComeThroughAsOnX11)
{
    ASSERT_EQ(sh("printf 'a\\377\\000b' | wl-copy --type 'text/plain;charset=utf-8'"), 0);
    const auto reading = next(5s);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->failed);
    EXPECT_EQ(reading->text, QString::fromUtf8("a\xff\0b", 4));
}

TEST_F(WaylandReaderTest, AnImageIsNoTextAndNoFailure)
{
    ASSERT_EQ(sh("printf '\\211PNG fake' | wl-copy --type image/png"), 0);
    const auto reading = next(5s);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->failed);
    EXPECT_TRUE(reading->text.isEmpty());
}

TEST_F(WaylandReaderTest, ThePrimarySelectionIsNotRecorded)
{
    ASSERT_EQ(sh("wl-copy 'on the clipboard'"), 0);
    ASSERT_TRUE(until(QStringLiteral("on the clipboard")));
    const quint64 changes = reader.changes();
    ASSERT_EQ(sh("wl-copy --primary 'only selected'"), 0);
    EXPECT_FALSE(next(500ms).has_value());
    EXPECT_EQ(reader.changes(), changes);
}

// Our own offers are served to other programs but never read back: the clipboard knew each text
// when it wrote it, and the offer of an earlier write may come back after later writes.
TEST_F(WaylandReaderTest, OurTextIsServedUntilAnotherProgramCopiesAndClearEmpties)
{
    quint64 changes = reader.changes();
    reader.offerText(QStringLiteral("served by us ✓"));
    EXPECT_EQ(paste(), "served by us ✓");
    EXPECT_GT(reader.changes(), changes) << "the compositor never showed us our own offer";
    EXPECT_FALSE(next(300ms).has_value()) << "our own offer was read back";

    ASSERT_EQ(sh("wl-copy 'theirs now'"), 0);
    ASSERT_TRUE(until(QStringLiteral("theirs now")));
    EXPECT_EQ(paste(), "theirs now");

    changes = reader.changes();
    for (const char* text : {"ours", "ours a", "ours ag", "ours again"})
        reader.offerText(QString::fromUtf8(text));
    EXPECT_EQ(paste(), "ours again");
    EXPECT_GT(reader.changes(), changes);
    EXPECT_FALSE(next(300ms).has_value()) << "an offer of ours was read back";
    reader.clearSelection();
    const auto cleared = until(QString());
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->text.isEmpty());
    EXPECT_EQ(paste(), "");
}

TEST_F(WaylandReaderTest, ASilentSourceFailsAtTheDeadlineAndTheNextCopyStillComes)
{
    const char* helper = std::getenv("LUMARICK_WLOFFER");
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(sh(std::string("'") + helper + "' silent >/dev/null 2>&1 & echo $! >silent.pid"), 0);
    const auto started = std::chrono::steady_clock::now();
    std::optional<ClipboardReading> reading;
    while (!(reading && reading->failed) && std::chrono::steady_clock::now() - started < 5s)
        reading = next(50ms);
    ASSERT_TRUE(reading && reading->failed) << "a silent source must give a failed reading";
    reader.requestFetch(); // as the watcher does after a failed check: asked again, failed again
    const auto again = next(2s);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->failed);
    ASSERT_EQ(sh("wl-copy 'after silence'"), 0);
    EXPECT_TRUE(until(QStringLiteral("after silence")));
    sh("kill $(cat silent.pid) 2>/dev/null; rm -f silent.pid");
}

TEST_F(WaylandReaderTest, ASourceThatClosesItsPipeEarlyGivesWhatArrived)
{
    // A pipe carries no length: its end is the end of the text, as an X11 owner's early last chunk
    // is. Nothing at all is an empty text, as a property of no bytes is on X11, not a failure.
    const char* helper = std::getenv("LUMARICK_WLOFFER");
    ASSERT_NE(helper, nullptr);
    const struct {
        int bytes;
        QString expected;
    } cases[] = {
        {0, QString()},
        {10, QStringLiteral("first half")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_EQ(sh("wl-copy 'before the short one'"), 0);
        ASSERT_TRUE(until(QStringLiteral("before the short one")));
        ASSERT_EQ(sh(std::string("'") + helper + "' short " + std::to_string(c.bytes) +
                     " 'first half|second half' >/dev/null 2>&1 & echo $! >short.pid"),
                  0);
        const auto reading = next(5s);
        ASSERT_TRUE(reading);
        EXPECT_FALSE(reading->failed);
        EXPECT_EQ(reading->text, c.expected);
        // Neither a retry nor a hang: the next copy is the next reading.
        ASSERT_EQ(sh("wl-copy 'after the short one'"), 0);
        const auto after = next(5s);
        sh("kill $(cat short.pid) 2>/dev/null; rm -f short.pid");
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->failed);
        EXPECT_EQ(after->text, QStringLiteral("after the short one"));
    }
}

TEST_F(WaylandReaderTest, AnEndlessTextIsLeftOnceItsBeginningIsThere)
{
    const char* helper = std::getenv("LUMARICK_WLOFFER");
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(sh(std::string("'") + helper + "' endless >/dev/null 2>&1 & echo $! >endless.pid"), 0);
    // Read to its end, it would run into the transfer limit (10 s) and fail.
    std::optional<ClipboardReading> reading;
    const auto started = std::chrono::steady_clock::now();
    while (!(reading && !reading->text.isEmpty()) && std::chrono::steady_clock::now() - started < 5s)
        reading = next(50ms);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->failed);
    EXPECT_EQ(reading->text.size(), WaylandSelection::kKeptBytes);
    sh("kill $(cat endless.pid) 2>/dev/null; rm -f endless.pid");
}

TEST_F(WaylandReaderTest, TheSecretHintIsTakenAsOnX11)
{
    const char* helper = std::getenv("LUMARICK_WLOFFER");
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(sh(std::string("'") + helper + "' secret 'hunter2' >/dev/null 2>&1 & echo $! >secret.pid"), 0);
    std::optional<ClipboardReading> reading;
    const auto started = std::chrono::steady_clock::now();
    while (!(reading && reading->secret) && std::chrono::steady_clock::now() - started < 5s)
        reading = next(50ms);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(reading->secret);
    // The text comes along for the user's explicit request; the watcher is what never keeps it.
    EXPECT_EQ(reading->text, QStringLiteral("hunter2"));
    sh("kill $(cat secret.pid) 2>/dev/null; rm -f secret.pid");
}

TEST_F(WaylandReaderTest, TextBehindAThousandOtherFormsIsFound)
{
    const char* helper = std::getenv("LUMARICK_WLOFFER");
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(sh(std::string("'") + helper +
                 "' types 1000 'behind the forms' >/dev/null 2>&1 & echo $! >types.pid"),
              0);
    const auto reading = until(QStringLiteral("behind the forms"));
    sh("kill $(cat types.pid) 2>/dev/null; rm -f types.pid");
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->failed);
    EXPECT_EQ(reading->text, QStringLiteral("behind the forms"));
}

TEST_F(WaylandReaderTest, StopsCleanlyWhileASourceKeepsItsPipeOpen)
{
    const char* helper = std::getenv("LUMARICK_WLOFFER");
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(sh(std::string("'") + helper + "' silent >/dev/null 2>&1 & echo $! >silent.pid"), 0);
    std::this_thread::sleep_for(100ms);
    const auto started = std::chrono::steady_clock::now();
    reader.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_FALSE(lost) << "an ordinary stop is no lost connection";
    sh("kill $(cat silent.pid) 2>/dev/null; rm -f silent.pid");
}

} // namespace
} // namespace lumarick
