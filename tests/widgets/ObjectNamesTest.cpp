#include "calc/CalcTabNames.h"
#include "dialogs/SettingsDialogNames.h"
#include "dialogs/WinPosDialogNames.h"
#include "lists/ClipTabNames.h"
#include "lists/PadTabNames.h"
#include "lists/TodoTabNames.h"
#include "shell/TrayWindowNames.h"
#include "timer/TimerTabNames.h"

#include <gtest/gtest.h>
#include <string>

namespace lumarick {

namespace {

// Every other test finds the controls through the constants, so none of them would notice a changed
// string; the accessibility tools and outside scripts would. These are the names the design gives
// the controls that carry an accessible name, and the main window's.
TEST(ObjectNamesTest, TheGivenNamesStayAsTheDesignGivesThem)
{
    const struct {
        const char* constant;
        const char* given;
    } names[] = {
        {names::clip::kEntryBox, "Text0"},
        {names::clip::kList, "List2"},
        {names::pad::kTextBox, "Text101"},
        {names::pad::kList, "List1"},
        {names::calc::kDisplay, "Text7"},
        {names::calc::kEqualsButton, "Command27"},
        {names::calc::kMemoryRecallButton, "Command38"},
        {names::timer::kHoursBox, "Text16"},
        {names::timer::kMinutesBox, "Text17"},
        {names::timer::kSecondsBox, "Text14"},
        {names::timer::kMessageBox, "Text13"},
        {names::todo::kTaskBox, "Text1"},
        {names::todo::kList, "List3"},
        {names::settings::kClipListSizeBox, "Text1"},
        {names::settings::kPadListSizeBox, "Text2"},
        {names::settings::kToDoListSizeBox, "Text3"},
        {names::winPos::kXBar, "HScroll1"},
        {names::winPos::kYBar, "HScroll2"},
        {names::mainWindow::kWindow, "frmTray"},
        {names::mainWindow::kTabs, "SSTab1"},
    };
    for (const auto& n : names)
        EXPECT_EQ(std::string(n.constant), n.given);
}

} // namespace

} // namespace lumarick
