#pragma once

class QFocusEvent;
class QWidget;

namespace lumarick {

// The tabs' and dialogs' focus rules react when the user gives a control the focus or takes it
// away. Qt also moves the focus by itself: when the window is activated or deactivated, when a
// pop-up opens, when the tab control switches pages and when the focused control is disabled or
// hidden. Those moves must not run the rules, and their focus events look like the user's own
// (a disabled control passes the focus on as if Tab had been pressed; a page switch looks like a
// handler's request), so this one place tells them apart by watching the user's input.
namespace UserFocus {

// Starts watching the input of the whole application; every window with focus rules calls it
// while it is built, so the first Tab press is already seen.
void watchInput();

// Whether this focus gain or loss comes from the user's own act: a press on a control, Tab or
// Shift+Tab, an access key, or a focus move that a handler asked for through moveLater().
bool isUsersAct(const QFocusEvent* event);

// Gives the control the focus once the running handler is over, as the user's own move: focus
// moves that a handler asks for come after the handler's own steps.
void moveLater(QWidget* control);

} // namespace UserFocus

} // namespace lumarick
