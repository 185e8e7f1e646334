#include "platform/ClipboardChoice.h"

#include "FakeClipboard.h"
#include "shell/WindowPlatform.h"

#include <gtest/gtest.h>
#include <string>

namespace lumarick::test {
namespace {

// Which readers can start on the desktop of one case, and which were tried.
struct Desktop {
    bool waylandStarts = false;
    bool x11Starts = false;
    std::string tried;

    ClipboardCandidates candidates()
    {
        return {[this]() -> std::unique_ptr<Clipboard> {
                    tried += "wayland ";
                    return waylandStarts ? std::make_unique<FakeClipboard>() : nullptr;
                },
                [this]() -> std::unique_ptr<Clipboard> {
                    tried += "x11 ";
                    return x11Starts ? std::make_unique<FakeClipboard>() : nullptr;
                },
                [this]() -> std::unique_ptr<Clipboard> {
                    tried += "qt ";
                    return std::make_unique<FakeClipboard>();
                }};
    }
};

TEST(ClipboardChoice, TakesTheFirstReaderThatStartsAndSaysFocusOnlyOnlyForQClipboard)
{
    struct Case {
        const char* platform;
        bool wayland, x11;
        ClipboardKind kind;
        bool focusOnly;
        const char* tried;
    };
    const Case cases[] = {
        // A Wayland compositor with data-control wins, whether our windows run natively or on XWayland.
        {"wayland", true, true, ClipboardKind::Wayland, false, "wayland "},
        {"xcb", true, true, ClipboardKind::Wayland, false, "wayland "},
        // A compositor without data-control (or none): the X11 reader on the X server or XWayland.
        {"xcb", false, true, ClipboardKind::X11, false, "wayland x11 "},
        {"wayland", false, true, ClipboardKind::X11, false, "wayland x11 "},
        // Neither: QClipboard, and the user is told.
        {"wayland", false, false, ClipboardKind::Qt, true, "wayland x11 qt "},
        // In-process clipboards need no reader and no message.
        {"offscreen", true, true, ClipboardKind::Qt, false, "qt "},
        {"minimal", false, false, ClipboardKind::Qt, false, "qt "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " wayland=" + std::to_string(c.wayland) +
                     " x11=" + std::to_string(c.x11));
        Desktop desktop{c.wayland, c.x11, {}};
        const ClipboardChoice choice = chooseClipboard(QString::fromLatin1(c.platform), desktop.candidates());
        ASSERT_NE(choice.clipboard, nullptr);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.focusOnly, c.focusOnly);
        EXPECT_EQ(desktop.tried, c.tried);
    }
}

TEST(ClipboardChoice, MissingCandidatesAreSkipped)
{
    ClipboardCandidates onlyQt;
    onlyQt.qt = [] { return std::make_unique<FakeClipboard>(); };
    const ClipboardChoice choice = chooseClipboard(QStringLiteral("windows"), onlyQt);
    ASSERT_NE(choice.clipboard, nullptr);
    EXPECT_EQ(choice.kind, ClipboardKind::Qt);
}

TEST(WindowPlatform, XWaylandOnlyOnWaylandWithAnXServerAndNoChoiceOfTheUser)
{
    EXPECT_STREQ(preferredWindowPlatform(true, true, false), "xcb");
    EXPECT_EQ(preferredWindowPlatform(true, true, true), nullptr);   // QT_QPA_PLATFORM set by the user
    EXPECT_EQ(preferredWindowPlatform(true, false, false), nullptr); // no XWayland: native Wayland
    EXPECT_EQ(preferredWindowPlatform(false, true, false), nullptr); // an X11 desktop: Qt picks xcb itself
}

} // namespace
} // namespace lumarick::test
