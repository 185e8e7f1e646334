#pragma once

#include <QObject>
#include <functional>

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
// Shift+Tab, an access key, a focus move that a handler asked for through moveLater(), or one that
// an assistive technology (a screen reader, a voice-control tool) asked for over AT-SPI for the
// user; not the moves the toolkit makes by itself while it carries out such a request (a page
// that the tool chose hands the focus on).
bool isUsersAct(const QFocusEvent* event);

// Gives the control the focus once the running handler is over, as the user's own move: focus
// moves that a handler asks for come after the handler's own steps.
void moveLater(QWidget* control);

// The focus rules of one box: `gained` runs when the user gives the box the focus, `lost` when the
// user takes it away. Focus that the toolkit gives the box by itself runs nothing, and the box may
// then hold the focus without its rule having run; the user's first press on it, or first key that
// can change its text, is then their act, and `gained` runs before that press or key reaches the
// box. Keys that only look (a modifier, Tab, the caret's moves, Copy, Select All) are not.
// The box passes its focus events to focusIn() and focusOut(); the rule lives as long as the box.
class FocusRule : public QObject {
    Q_OBJECT
public:
    FocusRule(QWidget* box, std::function<void()> gained, std::function<void()> lost);

    void focusIn(const QFocusEvent* event);
    void focusOut(const QFocusEvent* event);
    // The user's first touch of the box since the toolkit gave it the focus: runs `gained` once.
    void touched();

private:
    std::function<void()> gained_;
    std::function<void()> lost_;
    // `gained` has run, and the user has not taken the focus away since.
    bool held_ = false;
};

} // namespace UserFocus

} // namespace lumarick
