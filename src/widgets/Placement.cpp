/*
 * Measures and places windows in twips, converting at the logical DPI of the widget's screen.
 * Until the window manager has framed a window, its outer size is estimated from the last frame
 * seen, which one static keeps for the whole program. placeAgainOnceFramed() then waits for the
 * real frame and repeats the placement if the estimate was off, so it belongs after the first
 * placement. The topmost functions change the flag on the existing window first and then show it
 * if it is hidden.
 */
#include "widgets/Placement.h"

#include "core/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace lumarick {

namespace {

// A null widget, or one without a screen, falls back to the primary screen; that is null too when
// there is no screen at all, so the caller has to check.
QScreen* screenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

// Without a screen the defaults remain: size 0 by 0 at 15 twips per pixel. At that scale a screen
// 1920 pixels wide is 28800 twips wide.
ScreenTwips screenTwips(const QWidget* w)
{
    ScreenTwips t;
    const QScreen* s = screenOf(w);
    if (!s)
        return t;
    t.twipsPerPixelX = twipsPerPixel(s->logicalDotsPerInchX());
    t.twipsPerPixelY = twipsPerPixel(s->logicalDotsPerInchY());
    t.width = s->geometry().width() * t.twipsPerPixelX;
    t.height = s->geometry().height() * t.twipsPerPixelY;
    return t;
}

QList<QRectF> desktopTwips(const QWidget* w)
{
    // One scale serves all screens, even where their DPI differs, so the rectangles share the
    // coordinates that the window positions use.
    const ScreenTwips t = screenTwips(w);
    QList<QRectF> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* s : screens) {
        const QRect g = s->geometry();
        areas.append(QRectF(g.x() * t.twipsPerPixelX, g.y() * t.twipsPerPixelY, g.width() * t.twipsPerPixelX,
                            g.height() * t.twipsPerPixelY));
    }
    return areas;
}

// Example: on an area from 0 to 28800, a window 6000 wide with a grip of 600 passes for a left
// between -5400 and 28200, both included. The top may not lie above the area at all, since the
// title bar is the window's upper edge.
bool titleBarOnArea(const QRectF& area, double left, double top, double width, double grip, double titleBar)
{
    return left + width >= area.left() + grip && left <= area.left() + area.width() - grip &&
           top >= area.top() && top <= area.top() + area.height() - titleBar;
}

namespace {

// The window manager's frame around our windows, once one of them has had one.
QMargins& knownFrame()
{
    // Zero margins until noteFrame() has seen a framed window, so the first window is measured
    // without a frame.
    static QMargins frame;
    return frame;
}

bool hasOwnFrame(const QWidget* w)
{
    return w->frameGeometry() != w->geometry();
}

// Tells from type and flags whether a frame is to be expected, which has to be known before there
// is one to measure.
bool getsFrame(const QWidget* w)
{
    const Qt::WindowFlags flags = w->windowFlags();
    return w->isWindow() && !flags.testFlag(Qt::FramelessWindowHint) && w->windowType() != Qt::Popup &&
           w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
}

void noteFrame(const QWidget* w)
{
    if (!w->isVisible() || !hasOwnFrame(w))
        return;
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    // With the frame's corner at (100, 100) and the content's at (104, 130), the left margin is 4
    // and the top margin 30.
    knownFrame() =
        QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The size the window has on the screen with its frame: a window that was never shown has none yet,
// and would otherwise be centred a title bar lower than on every later show.
QSize outerSize(const QWidget* w)
{
    if (hasOwnFrame(w) || !getsFrame(w))
        return w->frameGeometry().size();
    // A 400 by 300 window with remembered margins of 4, 30, 4 and 4 counts as 408 by 334.
    return w->size().grownBy(knownFrame());
}

// Runs the placement again once the window manager has put its frame around a window that was
// placed without knowing it.
class FrameWatch : public QObject {
public:
    static constexpr const char* kName = "lumarickFrameWatch";

    // The window owns the watch. assumed_ keeps the outer size as estimated now, the one the
    // placement has just worked with, to compare with the real one later.
    FrameWatch(QWidget* w, std::function<void()> place)
        : QObject(w), window_(w), place_(std::move(place)), assumed_(outerSize(w))
    {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
            // Here and below deleteLater() is needed because this object's own filter is still
            // running.
            deleteLater();
            window_->removeEventFilter(this);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (hasOwnFrame(window_)) {
                // The filter goes before place_() is called, as the move that place_() makes would
                // otherwise enter this function again.
                window_->removeEventFilter(this);
                deleteLater();
                // Remembered even if this window needs no second placement, so that the next new
                // window starts from the right estimate.
                noteFrame(window_);
                if (window_->frameGeometry().size() != assumed_)
                    place_();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> place_;
    QSize assumed_;
};

} // namespace

void placeAgainOnceFramed(QWidget* w, const std::function<void()>& place)
{
    noteFrame(w);
    if (hasOwnFrame(w) || !getsFrame(w))
        return;
    // One watch at a time; the name finds it (a class without meta-object would match every child).
    for (QObject* old : w->findChildren<QObject*>(FrameWatch::kName, Qt::FindDirectChildrenOnly)) {
        // deleteLater() leaves the old watch alive until the event loop runs, so its filter is
        // removed at once; otherwise both watches could place the window.
        w->removeEventFilter(old);
        old->deleteLater();
    }
    new FrameWatch(w, place);
}

QSize windowSizeTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    const QSize px = outerSize(w);
    return {static_cast<int>(px.width() * t.twipsPerPixelX),
            static_cast<int>(px.height() * t.twipsPerPixelY)};
}

QPoint windowPosTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    // The frame's corner, which is also what QWidget::move() sets on a window, so a position read
    // here can be given back to moveWindowTwips().
    const QPoint px = w->frameGeometry().topLeft();
    return {static_cast<int>(px.x() * t.twipsPerPixelX), static_cast<int>(px.y() * t.twipsPerPixelY)};
}

void moveWindowTwips(QWidget* w, double leftTwips, double topTwips)
{
    const ScreenTwips t = screenTwips(w);
    double x = leftTwips;
    double y = topTwips;
    // x and y go in as twips and hold pixels afterwards.
    twipsToPixels(x, y, t.twipsPerPixelX, t.twipsPerPixelY);
    w->move(static_cast<int>(x), static_cast<int>(y));
}

QSize pixelSizeFromTwips(const QWidget* w, double widthTwips, double heightTwips)
{
    const ScreenTwips t = screenTwips(w);
    double cx = widthTwips;
    double cy = heightTwips;
    twipsToPixels(cx, cy, t.twipsPerPixelX, t.twipsPerPixelY);
    return {static_cast<int>(cx), static_cast<int>(cy)};
}

void setGeometryTwips(QWidget* w, const QWidget* scale, double left, double top, double width, double height)
{
    // The position goes through the size conversion as well; the QSize is just a pair of numbers
    // here.
    const QSize pos = pixelSizeFromTwips(scale, left, top);
    w->setGeometry(QRect(QPoint(pos.width(), pos.height()), pixelSizeFromTwips(scale, width, height)));
}

void setFixedSizeTwips(QWidget* w, double widthTwips, double heightTwips)
{
    w->setFixedSize(pixelSizeFromTwips(w, widthTwips, heightTwips));
}

QPoint centredPosTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    // This is the outer size, so a window not yet framed is centred with the remembered frame
    // included.
    const QSize size = windowSizeTwips(w);
    return {centredPosition(t.width, size.width()), centredPosition(t.height, size.height())};
}

void centreWindow(QWidget* w)
{
    const QPoint p = centredPosTwips(w);
    moveWindowTwips(w, p.x(), p.y());
}

void setTopmostHint(QWidget* w, bool on)
{
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == w->windowFlags())
        return;
    // setWindowFlags() would re-create the native window (a flash and a jump of a few pixels);
    // handing the flags to the existing window toggles _NET_WM_STATE_ABOVE in place.
    w->overrideWindowFlags(flags);
    // A window that was never shown may have no QWindow yet; the flags stored in the widget then
    // apply when it is created.
    if (QWindow* handle = w->windowHandle())
        handle->setFlags(flags);
}

bool isTopmost(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

namespace {
void showWithoutActivating(QWidget* w)
{
    if (w->isVisible())
        return;
    // The attribute is put back after the show, so that a later ordinary show() activates the
    // window as before.
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
}
} // namespace

void makeTopmost(QWidget* w)
{
    // The hint comes before the show, so a hidden window appears in its band from the start.
    setTopmostHint(w, true);
    showWithoutActivating(w);
}

void makeNotTopmost(QWidget* w)
{
    setTopmostHint(w, false);
    showWithoutActivating(w);
}

} // namespace lumarick
