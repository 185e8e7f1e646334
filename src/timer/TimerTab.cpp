/*
 * Builds the page with the clock, the Timer and Watch controls and the message, and keeps it in
 * step with a TimerWatch, which holds the state. User actions go to that object as calls; its
 * changed signal comes back to render(), which copies the state into the widgets. Writing a text
 * box there raises the box's own change signal, so the page compares before it writes. A
 * self-renewing tick reads the clock and sleeps while nothing is armed and the clock is out of
 * sight. When the TimerWatch fires, a separate message window opens.
 */
#include "timer/TimerTab.h"

#include "platform/Clock.h"
#include "timer/MessageWindow.h"
#include "timer/TimeBox.h"
#include "timer/TimerTabNames.h"
#include "widgets/Fonts.h"
#include "widgets/Placement.h"
#include "widgets/UserFocus.h"
#include "widgets/WindowOps.h"
#include "widgets/WrappingButton.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumarick {

namespace {

// Sizes in twips.
constexpr double kTimeBoxWidthTwips = 600;
constexpr double kUnitLabelWidthTwips = 195;
constexpr double kModeButtonWidthTwips = 780;
constexpr double kMessageMinHeightTwips = 600;

const QColor kInk(0x1f, 0x3a, 0x68);
const QColor kPaper(0xf6, 0xf3, 0xe8);

// A new pixmap's pixels are undefined until it is filled, so without the transparent fill the
// icons could show garbage around their shapes.
QPixmap blankPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// The Timer mode's picture: an hourglass.
QIcon hourglassIcon()
{
    const int s = 20;
    QPixmap pm = blankPixmap(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(4, 2), QPointF(16, 2));
    p.drawLine(QPointF(4, 18), QPointF(16, 18));
    QPainterPath glass;
    // The outline runs clockwise from the top left and narrows to a neck at half height: at y = 10
    // it is 1.6 wide, from 9.2 to 10.8, against 9 at the top and bottom.
    glass.moveTo(5.5, 2.5);
    glass.lineTo(14.5, 2.5);
    glass.lineTo(10.8, 10);
    glass.lineTo(14.5, 17.5);
    glass.lineTo(5.5, 17.5);
    glass.lineTo(9.2, 10);
    glass.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x8a, 0x1e));
    p.drawPolygon(QPolygonF({QPointF(7, 16.8), QPointF(13, 16.8), QPointF(10, 12.5)}));
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pm);
}

// The Watch mode's picture: an alarm clock.
QIcon alarmClockIcon()
{
    const int s = 20;
    QPixmap pm = blankPixmap(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kInk);
    // The two bells come first, so that the face painted next covers their inner edges. The face
    // is 14 across from (3, 4), which puts its centre at (10, 11), where both hands start.
    p.drawEllipse(QRectF(1.5, 1.5, 5, 5));
    p.drawEllipse(QRectF(13.5, 1.5, 5, 5));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(3, 4, 14, 14));
    p.drawLine(QPointF(10, 11), QPointF(10, 6.5));
    p.drawLine(QPointF(10, 11), QPointF(13, 12.5));
    p.end();
    return QIcon(pm);
}

QLabel* unitLabel(const char* name, const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// The starting "0" is set before buildModeFrame() connects textChanged, so it is not reported as
// an edit. The digits-only hint merely helps on-screen keyboards choose a layout; what may be
// typed is decided in timeBoxEvent().
QLineEdit* timeBox(const char* name, const char* accessibleName, const QFont& font, QWidget* parent)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(QLatin1String(accessibleName));
    box->setFont(font);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setDragEnabled(true); // text can be dragged out; dropping in is on by default
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setFixedWidth(pixelSizeFromTwips(box, kTimeBoxWidthTwips, 0).width());
    return box;
}

QToolButton* pictureButton(const char* name, const char* caption, const char* tip, const QIcon& icon,
                           QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(caption));
    button->setToolTip(QLatin1String(tip));
    button->setIcon(icon);
    // The pictures are drawn 20 pixels wide and scaled down to this size.
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Like the other buttons it takes the focus on a click, so that a time box being left is
    // normalised before the mode changes.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumWidth(pixelSizeFromTwips(button, kModeButtonWidthTwips, 0).width());
    return button;
}

// Button must derive from QPushButton and have a constructor taking a caption and a parent;
// WrappingButton is passed where a long caption has to wrap. Auto-default is off so that Return
// pressed in another control does not press one of these.
template <class Button = QPushButton>
QPushButton* pushButton(const char* name, const char* caption, const char* tip, QWidget* parent)
{
    auto* button = new Button(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QLatin1String(tip));
    button->setAutoDefault(false);
    return button;
}

// The message box's text with its paragraphs as plain line breaks (the box's own "\n" separators
// are stored as U+2029); unlike the box's plain text it keeps no-break spaces as they are.
QString plainText(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Shift+Return puts a U+2028 inside a paragraph where Return starts a new one. Both become
    // "\n", so "a", U+2028, "b", U+2029, "c" comes out as three lines.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

TimerTab::TimerTab(Settings& settings, WindowOps& windows, Clipboard& clipboard, Clock& clock,
                   QWidget* parent)
    : QWidget(parent), settings_(settings), windows_(windows), clock_(clock), clockTimer_(clock.createTimer())
{
    setObjectName(QLatin1String(names::timer::kPage));
    // Made before the page, because buildPage() connects the widgets to it.
    watch_ = new TimerWatch(settings, clock, clipboard, this);
    buildPage();
    connect(watch_, &TimerWatch::changed, this, &TimerTab::render);
    // Arming must restart a sleeping clock even while the page is hidden, since the countdown
    // depends on its ticks. When the clock is already running, wakeClock() does nothing.
    connect(watch_, &TimerWatch::changed, this, [this] {
        if (watch_->armed())
            wakeClock();
    });
    connect(watch_, &TimerWatch::fired, this, &TimerTab::showTimerMessage);
    render();
    // The first tick comes after the connections and the first render(), so a change signalled
    // while the clock is read finds the page ready. With nothing armed and the page not yet shown,
    // this tick puts the clock to sleep and showEvent() wakes it.
    tickClock();
}

// The message window is made without a parent, so it would not go along with the page's children
// and is deleted by hand. If none was ever opened, the pointer is null and the delete does
// nothing.
TimerTab::~TimerTab()
{
    // The message window reaches back into the clock and the main window.
    delete messageWindow_.data();
}

// The three frames must be built before the tab order is set, because their builders create the
// widgets listed in it. Spare height goes to the message frame, the one with a stretch factor.
void TimerTab::buildPage()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 4);
    page->setSpacing(2);
    page->addWidget(buildClockFrame());
    page->addWidget(buildModeFrame());
    page->addWidget(buildMessageFrame(), 1);

    // The visual order: the clock has no stops; then the mode row, the buttons under it, the
    // message and its buttons. "Clear the message text field" lies behind "Get text from ClipBoard"
    // and comes forward while it has the focus.
    QWidget* order[] = {watchButton_,         hoursBox_,        minutesBox_,  secondsBox_,
                        timerButton_,         activateButton_,  resetButton_, messageBox_,
                        fromClipboardButton_, clearOnlyButton_, clearButton_, toClipboardButton_};
    // setTabOrder() links one pair at a time, so the twelve widgets are chained by eleven calls,
    // each starting from the widget the last one ended on.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QWidget* TimerTab::buildClockFrame()
{
    clockFrame_ = new QGroupBox(QStringLiteral("Current time"), this);
    clockFrame_->setObjectName(QLatin1String(names::timer::kClockFrame));
    clockLabel_ = new QLabel(clockFrame_);
    clockLabel_->setObjectName(QLatin1String(names::timer::kClockLabel));
    clockLabel_->setTextFormat(Qt::PlainText);
    clockLabel_->setFont(resizedFont(font(), 18));
    clockLabel_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(clockFrame_);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(clockLabel_);
    return clockFrame_;
}

QWidget* TimerTab::buildModeFrame()
{
    modeFrame_ = new QGroupBox(QStringLiteral("Timer"), this);
    modeFrame_->setObjectName(QLatin1String(names::timer::kModeFrame));
    const QFont big = resizedFont(font(), 13.8);

    watchButton_ = pictureButton(names::timer::kWatchButton, "Watch", "Activate the Watch Mode",
                                 alarmClockIcon(), modeFrame_);
    hoursBox_ = timeBox(names::timer::kHoursBox, "Hours", big, modeFrame_);
    hoursUnit_ = unitLabel(names::timer::kHoursUnit, QStringLiteral("h"), big, modeFrame_);
    minutesBox_ = timeBox(names::timer::kMinutesBox, "Minutes", big, modeFrame_);
    minutesUnit_ = unitLabel(names::timer::kMinutesUnit, QStringLiteral("m"), big, modeFrame_);
    secondsBox_ = timeBox(names::timer::kSecondsBox, "Seconds", big, modeFrame_);
    secondsUnit_ = unitLabel(names::timer::kSecondsUnit, QStringLiteral("s"), big, modeFrame_);
    secondsUnit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timerButton_ = pictureButton(names::timer::kTimerButton, "Timer", "Activate the Timer Mode",
                                 hourglassIcon(), modeFrame_);
    // A blinking colon must not move the boxes: the unit labels keep one width.
    const int unitWidth = qMax(pixelSizeFromTwips(this, kUnitLabelWidthTwips, 0).width(),
                               QFontMetrics(big).horizontalAdvance(QStringLiteral("m")) + 2);
    for (QLabel* unit : {hoursUnit_, minutesUnit_, secondsUnit_})
        unit->setFixedWidth(unitWidth);

    activateButton_ =
        pushButton(names::timer::kActivateButton, "Activate Timer", "Activate the Timer", modeFrame_);
    activateButton_->setFont(big);
    resetButton_ = pushButton(names::timer::kResetButton, "Reset Timer to starting value",
                              "Reset the Timer to the last starting value", modeFrame_);
    resetButton_->setFont(resizedFont(font(), font().pointSizeF() * 0.85));

    auto* grid = new QGridLayout(modeFrame_);
    grid->setContentsMargins(4, 0, 4, 3);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    grid->addWidget(watchButton_, 0, 0);
    grid->addWidget(hoursBox_, 0, 2);
    grid->addWidget(hoursUnit_, 0, 3);
    grid->addWidget(minutesBox_, 0, 4);
    grid->addWidget(minutesUnit_, 0, 5);
    grid->addWidget(secondsBox_, 0, 6);
    grid->addWidget(secondsUnit_, 0, 7);
    grid->addWidget(timerButton_, 0, 9);
    // Columns 1 and 8 are empty in the top row and share the spare width, which keeps the boxes
    // centred between the two picture buttons. The buttons below span columns 1 to 8 and so leave
    // the columns under the pictures free.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(8, 1);
    grid->addWidget(activateButton_, 1, 1, 1, 8);
    grid->addWidget(resetButton_, 2, 1, 1, 8);

    struct Wiring {
        QLineEdit* box;
        TimerWatch::Box which;
    };
    // `which` is copied into each lambda because `w` refers to an entry of a temporary list that
    // is gone after the loop.
    for (const Wiring& w :
         {Wiring{hoursBox_, TimerWatch::Box::Hours}, Wiring{minutesBox_, TimerWatch::Box::Minutes},
          Wiring{secondsBox_, TimerWatch::Box::Seconds}}) {
        w.box->installEventFilter(this);
        // The rule becomes a child of its box. timeBoxEvent() looks it up there and uses it
        // without a null check on focus events, so a box that gets the filter needs its rule too.
        new UserFocus::FocusRule(
            w.box, [this, which = w.which] { watch_->timeBoxTouched(which); },
            [this, which = w.which] { watch_->timeBoxLeft(which); });
        // textChanged also fires for setText() and for dropped text, so watch_ hears of changes
        // that never were key presses, including those render() makes. With watch_ as the context
        // object, the connection ends when it is destroyed.
        connect(w.box, &QLineEdit::textChanged, watch_,
                [this, which = w.which](const QString& text) { watch_->timeBoxEdited(which, text); });
    }
    connect(watchButton_, &QToolButton::clicked, watch_, &TimerWatch::switchToWatch);
    connect(timerButton_, &QToolButton::clicked, watch_, &TimerWatch::switchToTimer);
    connect(activateButton_, &QPushButton::clicked, watch_, &TimerWatch::activateOrStop);
    connect(resetButton_, &QPushButton::clicked, watch_, &TimerWatch::resetTime);
    return modeFrame_;
}

QWidget* TimerTab::buildMessageFrame()
{
    messageFrame_ = new QGroupBox(QStringLiteral("Message"), this);
    messageFrame_->setObjectName(QLatin1String(names::timer::kMessageFrame));

    messageBox_ = new QPlainTextEdit(messageFrame_);
    messageBox_->setObjectName(QLatin1String(names::timer::kMessageBox));
    messageBox_->setAccessibleName(QStringLiteral("Message"));
    messageBox_->setFont(resizedFont(font(), 12));
    messageBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageBox_->setTabChangesFocus(true);
    // Centring is set on the document rather than on its paragraphs, so it holds for text put in
    // later by setPlainText(). With no horizontal scroll bar, a word wider than the box has to
    // break anywhere, or its end could not be reached.
    QTextOption centred = messageBox_->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    messageBox_->document()->setDefaultTextOption(centred);
    messageBox_->setMinimumHeight(pixelSizeFromTwips(this, 0, kMessageMinHeightTwips).height());
    // Mouse presses in a scrolling text box arrive at its viewport, not at the box itself, so that
    // is where the filter belongs.
    messageBox_->viewport()->installEventFilter(this);

    // The row is narrower than the two long captions at most font sizes: they wrap.
    fromClipboardButton_ =
        pushButton<WrappingButton>(names::timer::kFromClipboardButton, "Get text from ClipBoard",
                                   "Use the current ClipBoard Entry as Message Text", messageFrame_);
    clearButton_ = pushButton(names::timer::kClearButton, "Clear", "Clear Message Text field", messageFrame_);
    toClipboardButton_ =
        pushButton<WrappingButton>(names::timer::kToClipboardButton, "Copy text to ClipBoard",
                                   "Use the current Message Text as ClipBoard Entry", messageFrame_);
    clearOnlyButton_ =
        pushButton(names::timer::kClearOnlyButton, "Clear", "Clear the message text field", messageFrame_);
    // A push button normally keeps its own height; this policy lets the two short captions grow to
    // the height of their neighbours when those wrap.
    for (QPushButton* b : {clearButton_, clearOnlyButton_})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    clearOnlyButton_->installEventFilter(this);

    auto* layout = new QVBoxLayout(messageFrame_);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(messageBox_, 1);
    auto* row = new QGridLayout;
    row->setHorizontalSpacing(3);
    // Both buttons share one cell on purpose. The later-made sibling would lie on top, so
    // stackUnder() below puts this one behind; eventFilter() raises it while it has the focus.
    row->addWidget(clearOnlyButton_, 0, 0);
    row->addWidget(fromClipboardButton_, 0, 0);
    row->addWidget(clearButton_, 0, 1);
    row->addWidget(toClipboardButton_, 0, 2);
    layout->addLayout(row);
    clearOnlyButton_->stackUnder(fromClipboardButton_);

    connect(messageBox_, &QPlainTextEdit::textChanged, watch_, [this] {
        // Recorded before watch_ is told: if that call leads to render(), the comparison there
        // must see the new text. With the old one it would set the text again and throw the user's
        // cursor back to the start.
        shownMessage_ = plainText(messageBox_);
        watch_->messageEdited(shownMessage_);
    });
    connect(fromClipboardButton_, &QPushButton::clicked, watch_, &TimerWatch::messageFromClipboard);
    // The two buttons captioned "Clear" are not interchangeable: this one calls
    // clearMessageAndStop(), the one behind "Get text from ClipBoard" calls clearMessage().
    connect(clearButton_, &QPushButton::clicked, watch_, &TimerWatch::clearMessageAndStop);
    connect(toClipboardButton_, &QPushButton::clicked, watch_, &TimerWatch::messageToClipboard);
    connect(clearOnlyButton_, &QPushButton::clicked, watch_, &TimerWatch::clearMessage);
    return messageFrame_;
}

void TimerTab::restoreMessage()
{
    watch_->restoreMessage();
}

// A window still open is used again, which replaces its text and restarts its lock instead of
// stacking up windows. A new one is made, and tracked once, when there is none yet or the last
// reports itself unloaded.
void TimerTab::showTimerMessage(const QString& text)
{
    if (!messageWindow_ || messageWindow_->isUnloaded()) {
        messageWindow_ = new MessageWindow(settings_, windows_, clock_);
        windows_.trackSecondaryWindow(messageWindow_);
    }
    messageWindow_->showTimerMessage(text);
}

// Each tick takes from readClock() the milliseconds to wait before the next, so the length can
// differ from tick to tick. isVisible() is false as soon as any parent is hidden, so another tab
// in front or a hidden main window counts as out of sight. An armed Timer or Watch keeps ticking
// regardless.
void TimerTab::tickClock()
{
    const int wait = watch_->readClock();
    // With nothing armed a tick changes nothing but the clock's text; while nobody can see that
    // either, the clock sleeps, so a program idle in the tray never wakes for it.
    if (!watch_->armed() && !clockLabel_->isVisible()) {
        clockAsleep_ = true;
        return;
    }
    clockTimer_->start(wait, [this] { tickClock(); });
}

void TimerTab::wakeClock()
{
    if (!clockAsleep_)
        return;
    // Cleared before the tick: should reading the clock signal a change while armed, wakeClock()
    // is entered again and must find the clock awake, or a second tick would start inside the
    // first.
    clockAsleep_ = false;
    tickClock();
}

void TimerTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The text may be as old as the sleep, so waking ticks at once rather than after a wait.
    wakeClock();
}

// Runs on every change signal, so it must be repeatable without disturbing what the user is doing.
// Captions and enabled states are simply set again; the editable texts are written only where they
// differ.
void TimerTab::render()
{
    const TimerWatch& w = *watch_;
    clockLabel_->setText(w.clockText());

    modeFrame_->setTitle(w.modeText());
    watchButton_->setEnabled(w.canSwitchToWatch());
    timerButton_->setEnabled(w.canSwitchToTimer());
    activateButton_->setText(w.activateCaption());
    activateButton_->setToolTip(w.activateToolTip());
    resetButton_->setText(w.resetCaption());
    resetButton_->setToolTip(w.resetToolTip());
    resetButton_->setEnabled(w.resetEnabled());

    // This covers the hour and minute labels; the seconds label keeps the right alignment given
    // when it was built.
    const Qt::Alignment unitAlignment =
        (w.unitLabelsCentred() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    hoursUnit_->setText(w.hoursUnit());
    hoursUnit_->setAlignment(unitAlignment);
    minutesUnit_->setText(w.minutesUnit());
    minutesUnit_->setAlignment(unitAlignment);
    secondsUnit_->setText(w.secondsUnit());

    const std::pair<QLineEdit*, TimerWatch::Box> boxes[] = {{hoursBox_, TimerWatch::Box::Hours},
                                                            {minutesBox_, TimerWatch::Box::Minutes},
                                                            {secondsBox_, TimerWatch::Box::Seconds}};
    // Writing an equal text would still move the cursor to the end and drop the selection. The
    // comparison also stops the loop from setText() through textChanged and watch_ back to here.
    // It compares texts, not numbers, so a box showing "7" is rewritten when the state says "07".
    for (const auto& [box, which] : boxes)
        if (box->text() != w.timeBox(which))
            box->setText(w.timeBox(which));

    if (shownMessage_ != w.message())
        messageBox_->setPlainText(w.message()); // its change handler records what it shows
}

// The time boxes must be compared first: giving a box its focus rule already sends it an event, at
// a time when messageBox_ does not exist yet. For the boxes the result can be true, which swallows
// the event; the message viewport and the hidden button are merely watched and keep their normal
// handling.
bool TimerTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hoursBox_)
        return timeBoxEvent(hoursBox_, TimerWatch::Box::Hours, event);
    if (watched == minutesBox_)
        return timeBoxEvent(minutesBox_, TimerWatch::Box::Minutes, event);
    if (watched == secondsBox_)
        return timeBoxEvent(secondsBox_, TimerWatch::Box::Seconds, event);
    if (watched == messageBox_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        watch_->messageClicked();
    } else if (watched == clearOnlyButton_) {
        // Keyboard users see the hidden button while it has the focus.
        if (event->type() == QEvent::FocusIn)
            clearOnlyButton_->raise();
        else if (event->type() == QEvent::FocusOut)
            clearOnlyButton_->stackUnder(fromClipboardButton_);
    }
    return QWidget::eventFilter(watched, event);
}

// Runs before the box handles the event itself. True keeps the event from the box; false lets it
// act as usual. Dropped text raises no key press and so is not filtered here; it reaches watch_
// through textChanged.
bool TimerTab::timeBoxEvent(QLineEdit* box, TimerWatch::Box which, QEvent* event)
{
    auto* focusRule = box->findChild<UserFocus::FocusRule*>(QString(), Qt::FindDirectChildrenOnly);
    switch (event->type()) {
    case QEvent::FocusIn:
        focusRule->focusIn(static_cast<QFocusEvent*>(event));
        break;
    // A click in a box that already has the focus brings no FocusIn, so the touch is reported from
    // the press as well. A click that also moves the focus can therefore report it twice.
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            watch_->timeBoxTouched(which);
        break;
    case QEvent::FocusOut:
        focusRule->focusOut(static_cast<QFocusEvent*>(event));
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace)
            break;
        // Pasting is typing many keys at once: it goes through the same filter, which lets none
        // of it in. Keys that type nothing (arrows, Delete, Tab, shortcuts) are no typing at all.
        if (key->matches(QKeySequence::Paste))
            return true;
        const QString typed = key->text();
        // Shortcuts can carry a control character as their text, Ctrl+C for example U+0003. It is
        // not printable, so the key goes on to the box.
        if (typed.isEmpty() || !typed.at(0).isPrint())
            break;
        // One event can bring several characters, and each is judged as if those before it were
        // already in. With "1" in the box and "23" typed, "2" is checked against "1" and "3"
        // against "12". One refusal drops the whole event, so no part of it gets in.
        for (qsizetype i = 0; i < typed.size(); ++i)
            if (!TimeBox::acceptsKey(box->text() + typed.left(i), typed.at(i)))
                return true;
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace lumarick
