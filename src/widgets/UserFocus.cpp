#include "widgets/UserFocus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace lumarick::UserFocus {

namespace {

// Sees every event before its receiver does, so it knows which key is being handled when the
// focus moves.
class InputWatcher : public QObject {
public:
    explicit InputWatcher(QObject* parent) : QObject(parent) {}

    bool tabPressed() const { return tabPressed_; }
    bool moveRequested() const { return moveRequested_; }

    void requestMove(QWidget* control)
    {
        moveRequested_ = true;
        control->setFocus(Qt::OtherFocusReason);
        moveRequested_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool tabPressed_ = false;
    bool moveRequested_ = false;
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
        return w && w->moveRequested();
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

} // namespace lumarick::UserFocus
