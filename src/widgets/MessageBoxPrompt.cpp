/*
 * Puts a Prompt question on the screen as a modal QMessageBox and turns the result back into a
 * Prompt answer. ask() translates the icon and the button set, waits in the box's own event loop,
 * then gives the result code to answerOf(), which also needs the button set to decide when none of
 * the four known buttons came back.
 */
#include "widgets/MessageBoxPrompt.h"

#include <QMessageBox>
#include <QPointer>

namespace lumarick {

namespace {

QMessageBox::Icon iconOf(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(Prompt::Buttons buttons)
{
    switch (buttons) {
    case Prompt::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompt::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompt::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompt::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

Prompt::Answer answerOf(int button, Prompt::Buttons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return Prompt::Answer::Ok;
    case QMessageBox::Cancel:
        return Prompt::Answer::Cancel;
    case QMessageBox::Yes:
        return Prompt::Answer::Yes;
    case QMessageBox::No:
        return Prompt::Answer::No;
    default:
        // Closed without a button: the answer a platform box gives for its escape button.
        if (buttons == Prompt::Buttons::YesNo)
            return Prompt::Answer::No;
        // A lone Ok button leaves nothing to decline, so that box answers Ok; OkCancel and
        // YesNoCancel answer Cancel.
        return buttons == Prompt::Buttons::Ok ? Prompt::Answer::Ok : Prompt::Answer::Cancel;
    }
}

} // namespace

Prompt::Answer MessageBoxPrompt::ask(const QString& text, Icon icon, Buttons buttons, const QString& title)
{
    // The box has no parent, so it is deleted below; the QPointer turns null if it is destroyed
    // while exec() runs, and deleting null does nothing.
    QPointer<QMessageBox> box = new QMessageBox(iconOf(icon), title, text, buttonsOf(buttons));
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    const int button = box->exec();
    delete box;
    return answerOf(button, buttons);
}

} // namespace lumarick
