/*
 * Shows a picture window that plays a timed sequence of words and messages until it is closed, and
 * records that the converter is unlocked. onLoad() places the window, remembers that place and
 * starts one of two timers, depending on whether the converter was unlocked before. The step
 * methods work out the current phase from which labels are hidden, so label visibility is the
 * state of the animation. moveEvent() tries to keep the window at the remembered place, and
 * closeEvent() refuses closes that come from the window system.
 */
#include "calc/LogoWindow.h"

#include "calc/LogoWindowNames.h"
#include "core/Settings.h"
#include "store/SettingKeys.h"
#include "widgets/Artwork.h"
#include "widgets/Fonts.h"
#include "widgets/InfoWindowSize.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QTimer>

namespace lumarick {

namespace {

constexpr double kPictureWidthTwips = 5532;
constexpr double kPictureHeightTwips = 3612;
constexpr double kPictureTopTwips = 60;

// A word stays up for the short time, a message for the long one. The first tick also comes after
// the short time.
constexpr int kShortMs = 500;
constexpr int kLongMs = 2000;
// A window manager that insists on another place wins after this many attempts to move back.
constexpr int kMaxRepins = 5;

const char* const kAdded = "Dec/Hex/Oct Converter added to Calc!";
const char* const kGoThere = "Go there and click on the text box!";
const char* const kKeyboardOnly = "(Converts Keyboard Input only)";
const char* const kAlreadyDiscovered = "Dec/Hex/Oct Converter already discovered!";

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    w->setPalette(palette);
}

} // namespace

// Both timers are created disabled and belong to the window; onLoad() enables one of them.
LogoWindow::LogoWindow(Settings& settings, WindowOps& windows, QWidget* over, IntervalTimer::Mode timers,
                       QWidget* parent)
    : SecondaryWindow(settings, windows, parent), over_(over),
      firstDiscoveryTimer_(new IntervalTimer(kShortMs, timers, this)),
      rediscoveryTimer_(new IntervalTimer(kShortMs, timers, this))
{
    setObjectName(QLatin1String(names::logoWindow::kWindow));
    setWindowTitle(QStringLiteral("Easter Egg: You've discovered the Quorvel Logo"));
    // No close box: only a click on the picture or a label closes it.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setFixedSizeTwips(this, kInfoWindowWidthTwips, kInfoWindowHeightTwips);

    auto place = [this](QWidget* w, double left, double top, double width, double height) {
        setGeometryTwips(w, this, left, top, width, height);
    };
    const double pictureLeft = (kInfoWindowWidthTwips - kPictureWidthTwips) / 2;

    picture_ = new ClickableLabel(this);
    picture_->setObjectName(QLatin1String(names::logoWindow::kPicture));
    picture_->setAccessibleName(QStringLiteral("Quorvel logo"));
    place(picture_, pictureLeft, kPictureTopTwips, kPictureWidthTwips, kPictureHeightTwips);
    picture_->setPixmap(Artwork::makerLogo(picture_->size()));

    // The two words stand on the dark picture: light letters keep them readable.
    easter_ = new ClickableLabel(QStringLiteral("Easter"), this);
    easter_->setObjectName(QLatin1String(names::logoWindow::kEasterLabel));
    egg_ = new ClickableLabel(QStringLiteral("Egg"), this);
    egg_->setObjectName(QLatin1String(names::logoWindow::kEggLabel));
    for (ClickableLabel* word : {easter_, egg_}) {
        word->setFont(sansFont(13.8));
        word->setAlignment(Qt::AlignCenter);
        setTextColour(word, Qt::white);
        word->hide();
    }
    // The words are staggered inside the picture: "Easter" ends 480 + 480 = 960 below its top and
    // "Egg" starts at 1080, so they do not overlap although their horizontal ranges do.
    place(easter_, pictureLeft + 480, kPictureTopTwips + 480, 1560, 480);
    place(egg_, pictureLeft + 1920, kPictureTopTwips + 1080, 1560, 480);

    announcement_ = new ClickableLabel(QString::fromLatin1(kAdded), this);
    announcement_->setObjectName(QLatin1String(names::logoWindow::kAnnouncementLabel));
    announcement_->setFont(sansFont(12));
    announcement_->setAlignment(Qt::AlignCenter);
    const double announcementTop = kPictureTopTwips + kPictureHeightTwips + 30;
    place(announcement_, 0, announcementTop, kInfoWindowWidthTwips,
          kInfoWindowHeightTwips - announcementTop - 30);
    // Sets the text, the colour and look_ together, so the tick that first shows the announcement
    // has nothing left to prepare.
    setLook(Look::Plain);
    announcement_->hide();

    // The words and the announcement are widgets of their own and get their own clicks, so
    // connecting the picture alone would not be enough.
    for (ClickableLabel* w : {picture_, easter_, egg_, announcement_}) {
        w->setCursor(Qt::PointingHandCursor);
        connect(w, &ClickableLabel::clicked, this, &QWidget::close);
    }
    connect(firstDiscoveryTimer_, &IntervalTimer::timeout, this, &LogoWindow::stepFirstDiscovery);
    connect(rediscoveryTimer_, &IntervalTimer::timeout, this, &LogoWindow::stepRediscovery);
}

void LogoWindow::onLoad()
{
    onTopLoadRule();
    if (over_) {
        const QPoint at = windowPosTwips(over_);
        moveWindowTwips(this, at.x(), at.y());
    } else {
        centreWindow(this);
    }
    // The position is read back after the move, so the pin holds the place the window reports.
    // pinned_ is set only now, because moveEvent() must not fight the placing itself.
    pinnedAt_ = pos();
    pinned_ = true;

    Settings& settings = this->settings();
    const bool discoveredBefore = settings.converterUnlocked();
    (discoveredBefore ? rediscoveryTimer_ : firstDiscoveryTimer_)->setEnabled(true);
    // Written only after the old value has been read, or a first discovery would pass for a
    // repeated one.
    settings.writeConverterUnlocked();
}

void LogoWindow::setLook(Look look)
{
    look_ = look;
    switch (look) {
    case Look::Plain:
        setTextColour(announcement_, palette().color(QPalette::ButtonText));
        announcement_->setText(QString::fromLatin1(kAdded));
        break;
    case Look::Blue:
        setTextColour(announcement_, QColor(0, 0, 255));
        announcement_->setText(QString::fromLatin1(kGoThere));
        break;
    case Look::Red:
        setTextColour(announcement_, QColor(255, 0, 0));
        announcement_->setText(QString::fromLatin1(kKeyboardOnly));
        break;
    }
}

// First discovery: "Easter", "Egg", then the announcement, which changes its look every round.
void LogoWindow::stepFirstDiscovery()
{
    // "Easter" comes at 500 ms, "Egg" at 1000 and the announcement at 1500. The long interval then
    // lasts until 3500, when "Easter" returns and brings back the short one. The announcement
    // stays visible from its first showing on, so it is not part of this test.
    if (easter_->isHidden() && egg_->isHidden()) {
        easter_->show();
        firstDiscoveryTimer_->setInterval(kShortMs);
    } else if (!easter_->isHidden()) {
        easter_->hide();
        egg_->show();
    } else {
        egg_->hide();
        firstDiscoveryTimer_->setInterval(kLongMs);
        if (announcement_->isHidden()) {
            announcement_->show();
        } else {
            // The first showing keeps the Plain look from the constructor, so the second round
            // turns it Blue, the third Red and the fourth Plain again.
            const Look next = look_ == Look::Red     ? Look::Plain
                              : look_ == Look::Plain ? Look::Blue
                                                     : Look::Red;
            setLook(next);
        }
    }
}

// Already discovered: "Easter", "Egg", the note for two seconds, a blank half second.
void LogoWindow::stepRediscovery()
{
    // Here the note must be hidden as well, which creates the blank pause: the note comes at 1500
    // ms, the blank at 3500 and "Easter" again at 4000.
    if (easter_->isHidden() && egg_->isHidden() && announcement_->isHidden()) {
        easter_->show();
    } else if (!easter_->isHidden()) {
        easter_->hide();
        egg_->show();
    } else if (!egg_->isHidden()) {
        egg_->hide();
        // Replaces the text set by the constructor; the colour stays that of the Plain look.
        announcement_->setText(QString::fromLatin1(kAlreadyDiscovered));
        announcement_->show();
        rediscoveryTimer_->setInterval(kLongMs);
    } else {
        announcement_->hide();
        rediscoveryTimer_->setInterval(kShortMs);
    }
}

void LogoWindow::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's click on the picture; Escape does not close this window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        close();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        SecondaryWindow::keyPressEvent(event);
    }
}

void LogoWindow::moveEvent(QMoveEvent* event)
{
    SecondaryWindow::moveEvent(event);
    if (!pinned_)
        return;
    if (pos() == pinnedAt_) {
        // Reaching the place clears the count, so the limit applies to failed attempts in a row
        // and not to the window's whole life.
        repins_ = 0;
        return;
    }
    if (repins_ >= kMaxRepins)
        return;
    ++repins_;
    // Back after the move has finished, so the window system is not contradicted mid-move.
    QTimer::singleShot(0, this, [this] {
        // Checked again, because the window may have returned in the meantime. The move brings
        // another moveEvent(), which clears the count or makes the next attempt.
        if (pos() != pinnedAt_)
            move(pinnedAt_);
    });
}

void LogoWindow::closeEvent(QCloseEvent* event)
{
    // The window has no close box; a window manager that draws one anyway (or its shortcut) does
    // not close it. A click on the picture or the program's end does.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    SecondaryWindow::closeEvent(event);
}

} // namespace lumarick
