#include "timer/MessageWindow.h"

#include "platform/Clock.h"
#include "timer/MessageWindowNames.h"
#include "widgets/Fonts.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumarick {

namespace {

constexpr double kWidthTwips = 4932;
constexpr double kHeightTwips = 4224;
constexpr double kMessageWidthTwips = 4362;
constexpr double kMessageHeightTwips = 1812;

} // namespace

MessageWindow::MessageWindow(Settings& settings, WindowOps& windows, Clock& clock, QWidget* parent)
    : SecondaryWindow(settings, windows, parent), clock_(clock), lockTimer_(clock.createTimer())
{
    setObjectName(QLatin1String(names::messageWindow::kWindow));
    setWindowTitle(QStringLiteral("Lumarick Timer Message"));
    // A window of its own in the task bar, with a title but no close box and no window menu.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSizeTwips(this, kWidthTwips, kHeightTwips);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(makeTitleArea(windows, this).widget);

    auto* shape = new QFrame(this);
    shape->setObjectName(QLatin1String(names::messageWindow::kFrame));
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* inner = new QVBoxLayout(shape);
    inner->setContentsMargins(4, 2, 4, 4);
    inner->setSpacing(2);

    timeLabel_ = new QLabel(shape);
    timeLabel_->setObjectName(QLatin1String(names::messageWindow::kTimeLabel));
    timeLabel_->setTextFormat(Qt::PlainText);
    timeLabel_->setFont(resizedFont(font(), 13.8, true));
    timeLabel_->setAlignment(Qt::AlignCenter);
    inner->addWidget(timeLabel_);

    auto* line = new QFrame(shape);
    line->setObjectName(QLatin1String(names::messageWindow::kLine));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    inner->addWidget(line);

    // The user's own text, never read as markup; what does not fit the label is not shown.
    messageLabel_ = new QLabel(shape);
    messageLabel_->setObjectName(QLatin1String(names::messageWindow::kMessageLabel));
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setFont(resizedFont(font(), 12));
    messageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel_->setWordWrap(true);
    messageLabel_->setFixedSize(pixelSizeFromTwips(this, kMessageWidthTwips, kMessageHeightTwips));
    inner->addWidget(messageLabel_, 1, Qt::AlignHCenter);
    layout->addWidget(shape, 1);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QLatin1String(names::messageWindow::kOkButton));
    okButton_->setToolTip(QStringLiteral("Click here to close the Timer Message Form"));
    okButton_->setFont(resizedFont(font(), 12));
    // Return must never close the window by accident: only a click, Space on the focused button or
    // Escape, and only once the button shows.
    okButton_->setAutoDefault(false);
    okButton_->setEnabled(false);
    // The hidden button keeps its place, so the window does not change its look when it appears.
    QSizePolicy policy = okButton_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    okButton_->setSizePolicy(policy);
    okButton_->setVisible(false);
    connect(okButton_, &QPushButton::clicked, this, &MessageWindow::onOkClicked);
    layout->addWidget(okButton_);
}

MessageWindow::~MessageWindow() = default;

void MessageWindow::showTimerMessage(const QString& text)
{
    messageLabel_->setText(text);
    const QTime now = clock_.now().time();
    timeLabel_->setText(QString::number(now.hour()) + QLatin1Char(':') +
                        QStringLiteral("%1").arg(now.minute(), 2, 10, QLatin1Char('0')));
    lockTimer_->start(kLockMs, [this] { unlock(); });
    open();
}

void MessageWindow::unlock()
{
    okButton_->setVisible(true);
    okButton_->setEnabled(true);
    lockTimer_->stop();
}

void MessageWindow::onOkClicked()
{
    // Closed while the button still shows: a hidden button is the lock, which refuses the close.
    if (!close())
        return;
    okButton_->setVisible(false);
    okButton_->setEnabled(false);
}

bool MessageWindow::locked() const
{
    return okButton_->isHidden() || !okButton_->isEnabled();
}

void MessageWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape presses "OK" once it can be pressed, and does nothing before.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!locked())
            okButton_->click();
        event->accept();
        return;
    }
    SecondaryWindow::keyPressEvent(event);
}

void MessageWindow::closeEvent(QCloseEvent* event)
{
    // Nor does the desktop close it during the lock, nor ever after: the window has no close box,
    // but window managers that ignore that draw one and have shortcuts. "OK" and the program's own
    // end close it.
    if (locked() || event->spontaneous()) {
        event->ignore();
        return;
    }
    lockTimer_->stop(); // a lock started again by a later message has nothing left to reveal
    SecondaryWindow::closeEvent(event);
}

} // namespace lumarick
