#include "widgets/UserFocus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>
#include <utility>

namespace lumarick::UserFocus {

namespace {

// A key that may change a box's text: typing, a line break, a deletion, Paste, Cut, Undo, Redo.
// What leaves the text as it is (a modifier alone, Tab, the caret's moves, Copy, Select All,
// Escape, another window's shortcut) only looks at the box or leaves it.
bool mayEdit(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    for (QKeySequence::StandardKey edit :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine})
        if (key->matches(edit))
            return true;
    const QString typed = key->text();
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !shortcut && !typed.isEmpty() && typed.front().isPrint();
}

// Whether the event is the user's touch of the control that holds the focus: a press on it, or a
// key or composed text that may change it.
bool touchesFocusedBox(QObject* watched, QEvent* event)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A text box's press arrives at its viewport.
        return receiver == focused || focused->isAncestorOf(receiver);
    case QEvent::KeyPress:
        return receiver == focused && mayEdit(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
        return receiver == focused && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    default:
        return false;
    }
}

// Sees every event before its receiver does, so it knows which key is being handled when the
// focus moves, and which press or key is the first touch of a box that the toolkit gave the focus.
class InputWatcher : public QObject {
public:
    explicit InputWatcher(QObject* parent) : QObject(parent) {}

    bool tabPressed() const { return tabPressed_; }
    bool moveRequested() const { return moveRequested_; }
    // An assistive technology's request is being handled, and the toolkit has not moved the
    // focus by itself in it yet.
    bool assistantAsked() const { return assistantRequest_ && !toolkitMoved_; }

    void requestMove(QWidget* control)
    {
        moveRequested_ = true;
        control->setFocus(Qt::OtherFocusReason);
        moveRequested_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (touchesFocusedBox(watched, event)) {
            const auto children = QApplication::focusWidget()->children();
            for (QObject* child : children)
                if (auto* rule = qobject_cast<FocusRule*>(child))
                    rule->touched();
        }
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // Ctrl+Tab switches pages; Qt moves no focus with it for the user.
            const bool plain =
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (!(tab && plain)) {
                tabPressed_ = false;
            } else if (!tabPressed_) {
                // The focus moves while the key is delivered; what comes after it (the key's
                // release, the next input, the next turn of the event loop) is the toolkit's again.
                tabPressed_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { tabPressed_ = false; }, Qt::QueuedConnection);
            }
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            tabPressed_ = false;
            break;
        case QEvent::MetaCall:
            // A screen reader or a voice-control tool acts for the user. Qt's AT-SPI bridge serves
            // the accessibility tree as a virtual D-Bus object (the program has no other), and each
            // request reaches it as a call posted from the D-Bus thread; its "focus" request ends
            // in a plain setFocus(). Only the delivery tells which focus moves the request makes,
            // so the call is delivered here, inside the mark.
            if (watched->inherits("QDBusVirtualObject")) {
                const QScopedValueRollback request(assistantRequest_, true);
                const QScopedValueRollback moved(toolkitMoved_, false);
                watched->event(event);
                return true;
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // A page that the tool asks for hands the focus on by itself: the hidden page passes it
            // on as Tab would, or drops it, before the new page's control gets it. From then on the
            // request's focus moves are the toolkit's.
            if (assistantRequest_ && (static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason ||
                                      !QApplication::focusWidget()))
                toolkitMoved_ = true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool tabPressed_ = false;
    bool moveRequested_ = false;
    bool assistantRequest_ = false;
    bool toolkitMoved_ = false;
};

QPointer<InputWatcher>& watcherSlot()
{
    static QPointer<InputWatcher> watcher;
    return watcher;
}

InputWatcher* watcher()
{
    QPointer<InputWatcher>& slot = watcherSlot();
    if (!slot && QCoreApplication::instance()) {
        slot = new InputWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(slot);
    }
    return slot;
}

} // namespace

void watchInput()
{
    watcher();
}

bool isUsersAct(const QFocusEvent* event)
{
    const InputWatcher* w = watcher();
    switch (event->reason()) {
    case Qt::MouseFocusReason:    // a press on a control
    case Qt::ShortcutFocusReason: // an access key
        return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        // Also what a disabled or hidden control passes on.
        return w && w->tabPressed();
    case Qt::OtherFocusReason:
    case Qt::NoFocusReason:
        // Also what a page switch of the tab control gives.
        return w && (w->moveRequested() || w->assistantAsked());
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break;
    }
    return false;
}

void moveLater(QWidget* control)
{
    QPointer<QWidget> target(control);
    QMetaObject::invokeMethod(
        control,
        [target] {
            if (!target)
                return;
            if (InputWatcher* w = watcher())
                w->requestMove(target);
            else
                target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

FocusRule::FocusRule(QWidget* box, std::function<void()> gained, std::function<void()> lost)
    : QObject(box), gained_(std::move(gained)), lost_(std::move(lost))
{
    watchInput();
}

void FocusRule::focusIn(const QFocusEvent* event)
{
    if (!isUsersAct(event))
        return;
    held_ = true;
    gained_();
}

void FocusRule::focusOut(const QFocusEvent* event)
{
    // Focus that the toolkit takes away (a page switch, another window in front) leaves the box
    // held: coming back to it is no new touch.
    if (!isUsersAct(event))
        return;
    held_ = false;
    lost_();
}

void FocusRule::touched()
{
    if (held_)
        return;
    held_ = true;
    gained_();
}

} // namespace lumarick::UserFocus
