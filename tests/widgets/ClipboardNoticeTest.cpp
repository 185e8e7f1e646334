#include "core/ClipboardNotice.h"

#include "TestShell.h"

#include <gtest/gtest.h>

namespace lumarick {
namespace {

using test::FakePrompt;
using test::TestShell;

// On a desktop where only QClipboard reaches the clipboard, the user hears once, and never again at
// later starts, that copies are recorded only while our window has the focus.
TEST(ClipboardNotice, SaidOnceAndRememberedInTheStore)
{
    TestShell shell;
    ASSERT_TRUE(shell.usable());
    shell.startAgain(); // a first start prepares the store
    FakePrompt prompt;

    EXPECT_TRUE(tellFocusOnlyClipboard(shell.settings(), prompt));
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].title, kFocusOnlyClipboardTitle);
    EXPECT_EQ(prompt.calls[0].text, kFocusOnlyClipboardText);
    EXPECT_EQ(prompt.calls[0].icon, Prompt::Icon::Information);
    EXPECT_EQ(prompt.calls[0].buttons, Prompt::Buttons::Ok);
    EXPECT_EQ(shell.stored("FocusOnlyClipboardTold"), QStringLiteral("1"));

    // The next start reads the same store file.
    shell.startAgain();
    EXPECT_FALSE(tellFocusOnlyClipboard(shell.settings(), prompt));
    EXPECT_EQ(prompt.calls.size(), 1);
}

} // namespace
} // namespace lumarick
