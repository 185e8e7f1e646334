#include "timer/MessageWindow.h"

#include "platform/Clock.h"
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

QFont pointFont(const QFont& base, double points, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

MessageWindow::MessageWindow(Settings& settings, WindowOps& windows, Clock& clock, QWidget* parent)
    : SecondaryWindow(settings, windows, parent), clock_(clock), timer1_(clock.createTimer())
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Lumarick Timer Message"));
    // A window of its own in the task bar, with a title but no close box and no window menu.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSizeTwips(this, kWidthTwips, kHeightTwips);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(makeTitleArea(windows, this).widget);

    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* inner = new QVBoxLayout(shape);
    inner->setContentsMargins(4, 2, 4, 4);
    inner->setSpacing(2);

    timeLine_ = new QLabel(shape);
    timeLine_->setObjectName(QStringLiteral("Label4"));
    timeLine_->setTextFormat(Qt::PlainText);
    timeLine_->setFont(pointFont(font(), 13.8, true));
    timeLine_->setAlignment(Qt::AlignCenter);
    inner->addWidget(timeLine_);

    auto* line = new QFrame(shape);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    inner->addWidget(line);

    // The user's own text, never read as markup; what does not fit the label is not shown.
    message_ = new QLabel(shape);
    message_->setObjectName(QStringLiteral("Label3"));
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(pointFont(font(), 12));
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setWordWrap(true);
    message_->setFixedSize(pixelSizeFromTwips(this, kMessageWidthTwips, kMessageHeightTwips));
    inner->addWidget(message_, 1, Qt::AlignHCenter);
    layout->addWidget(shape, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setToolTip(QStringLiteral("Click here to close the Timer Message Form"));
    ok_->setFont(pointFont(font(), 12));
    // Return must never close the window by accident: only a click, Space on the focused button or
    // Escape, and only once the button shows.
    ok_->setAutoDefault(false);
    ok_->setEnabled(false);
    // The hidden button keeps its place, so the window does not change its look when it appears.
    QSizePolicy policy = ok_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    ok_->setSizePolicy(policy);
    ok_->setVisible(false);
    connect(ok_, &QPushButton::clicked, this, &MessageWindow::Command1Click);
    layout->addWidget(ok_);
}

MessageWindow::~MessageWindow() = default;

void MessageWindow::ShowTimerMessage(const QString& text)
{
    message_->setText(text);
    const QTime now = clock_.now().time();
    timeLine_->setText(QString::number(now.hour()) + QLatin1Char(':') +
                       QStringLiteral("%1").arg(now.minute(), 2, 10, QLatin1Char('0')));
    timer1_->start(kLockMs, [this] { Timer1Timer(); });
    open();
}

void MessageWindow::Timer1Timer()
{
    ok_->setVisible(true);
    ok_->setEnabled(true);
    timer1_->stop();
}

void MessageWindow::Command1Click()
{
    // Closed while the button still shows: a hidden button is the lock, which refuses the close.
    if (!close())
        return;
    ok_->setVisible(false);
    ok_->setEnabled(false);
}

bool MessageWindow::locked() const
{
    return ok_->isHidden() || !ok_->isEnabled();
}

void MessageWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape presses "OK" once it can be pressed, and does nothing before.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!locked())
            ok_->click();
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
    timer1_->stop(); // a lock started again by a later message has nothing left to reveal
    SecondaryWindow::closeEvent(event);
}

} // namespace lumarick
