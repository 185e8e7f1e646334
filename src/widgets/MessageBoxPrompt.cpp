/*
 * Shows a modal message box, translating an integer style into Qt's icon and buttons and the
 * pressed button back into an answer code. The style packs two independent choices, so each helper
 * masks out its own bits before comparing.
 */
#include "widgets/MessageBoxPrompt.h"

#include <QMessageBox>
#include <QPointer>

namespace lumarick {

namespace {

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(int style)
{
    switch (style & 0x0F) {
    case mb::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case mb::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case mb::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// Needs the style too, because a result that is no button is answered by the button set that was
// shown.
int answerOf(int button, int style)
{
    switch (button) {
    case QMessageBox::Ok:
        return mb::IdOK;
    case QMessageBox::Cancel:
        return mb::IdCancel;
    case QMessageBox::Yes:
        return mb::IdYes;
    case QMessageBox::No:
        return mb::IdNo;
    default:
        // Closed without a button: the answer a platform box gives for its escape button.
        return (style & 0x0F) == mb::YesNo ? mb::IdNo : ((style & 0x0F) == mb::OK ? mb::IdOK : mb::IdCancel);
    }
}

} // namespace

int MessageBoxPrompt::ask(const QString& text, int style, const QString& title)
{
    // exec() runs a nested event loop in which the box could be destroyed. The QPointer would then
    // be null, and the delete below would do nothing instead of freeing it twice.
    QPointer<QMessageBox> box = new QMessageBox(iconOf(style), title, text, buttonsOf(style));
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    const int button = box->exec();
    delete box;
    return answerOf(button, style);
}

} // namespace lumarick
