/*
 * Gives picture buttons an accessible name, description and press action. The first button
 * constructed installs a factory with Qt, which then calls it with a class name and object
 * whenever it needs an accessible interface.
 */
#include "widgets/PictureButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>

namespace lumarick {

namespace {

class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton* button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            // The ampersand marks the shortcut letter and is not to be read out: "&Copy" becomes
            // "Copy".
            QString caption = button()->text();
            caption.remove(QLatin1Char('&'));
            return caption;
        }
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (!widget()->isEnabled())
            return;
        // The click is queued, so doAction returns before any slot runs, even one that opens a
        // modal window. By then the button may be gone or disabled, hence the QPointer and the
        // second check.
        QPointer<QToolButton> target(button());
        QMetaObject::invokeMethod(
            target,
            [target] {
                if (target && target->isEnabled())
                    target->click();
            },
            Qt::QueuedConnection);
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    // The name must match the class's qualified name exactly, or buttons lose this interface
    // without an error. Returning null for other classes lets Qt go on looking elsewhere.
    if (className == QLatin1String("lumarick::PictureButton") && object && object->isWidgetType())
        return new PictureButtonAccessible(static_cast<PictureButton*>(object));
    return nullptr;
}

} // namespace

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent)
{
    // A static local is initialised once, so later buttons skip the installation.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lumarick
