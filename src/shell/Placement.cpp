/*
 * Places and sizes windows in twips while Qt works in pixels. Each conversion takes its scale
 * afresh from the screen the widget is on, or else the primary screen, through screenTwips();
 * reads multiply by it, and moves and sizes go back through TwipsToPixels(). The rest keeps a
 * window above the others by changing its flags in place, and shows it without taking the focus.
 */
#include "shell/Placement.h"

#include "shell/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace lumarick {

namespace {

QScreen* screenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

ScreenTwips screenTwips(const QWidget* w)
{
    ScreenTwips t;
    const QScreen* s = screenOf(w);
    if (!s)
        return t;
    t.twipsPerPixelX = TwipsPerPixel(s->logicalDotsPerInchX());
    t.twipsPerPixelY = TwipsPerPixel(s->logicalDotsPerInchY());
    t.width = s->geometry().width() * t.twipsPerPixelX;
    t.height = s->geometry().height() * t.twipsPerPixelY;
    return t;
}

QList<QRectF> desktopTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    QList<QRectF> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* s : screens) {
        // The scale of w's own screen serves for all, so the areas share one coordinate system
        // with windowPosTwips(): at 15 twips per pixel, a second monitor at x = 1920 starts at
        // 28800.
        const QRect g = s->geometry();
        areas.append(QRectF(g.x() * t.twipsPerPixelX, g.y() * t.twipsPerPixelY, g.width() * t.twipsPerPixelX,
                            g.height() * t.twipsPerPixelY));
    }
    return areas;
}

bool titleBarOnArea(const QRectF& area, double left, double top, double width, double grip, double titleBar)
{
    // At least grip of the width must lie on the area, and the title bar's full height. With an
    // area 28800 wide from 0, width 5412 and grip 720, left may run from -4692 to 28080.
    return left + width >= area.left() + grip && left <= area.left() + area.width() - grip &&
           top >= area.top() && top <= area.top() + area.height() - titleBar;
}

QSize windowSizeTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    const QSize px = w->frameGeometry().size();
    return {static_cast<int>(px.width() * t.twipsPerPixelX),
            static_cast<int>(px.height() * t.twipsPerPixelY)};
}

QPoint windowPosTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    const QPoint px = w->frameGeometry().topLeft();
    return {static_cast<int>(px.x() * t.twipsPerPixelX), static_cast<int>(px.y() * t.twipsPerPixelY)};
}

void moveWindowTwips(QWidget* w, double leftTwips, double topTwips)
{
    const ScreenTwips t = screenTwips(w);
    double x = leftTwips;
    double y = topTwips;
    TwipsToPixels(x, y, t.twipsPerPixelX, t.twipsPerPixelY);
    // move() places the frame's corner, the same point that windowPosTwips() reads; fractions of a
    // pixel are cut off.
    w->move(static_cast<int>(x), static_cast<int>(y));
}

QSize pixelSizeFromTwips(const QWidget* w, double widthTwips, double heightTwips)
{
    const ScreenTwips t = screenTwips(w);
    double cx = widthTwips;
    double cy = heightTwips;
    TwipsToPixels(cx, cy, t.twipsPerPixelX, t.twipsPerPixelY);
    return {static_cast<int>(cx), static_cast<int>(cy)};
}

void setFixedSizeTwips(QWidget* w, double widthTwips, double heightTwips)
{
    // Sets the size inside the frame, whereas windowSizeTwips() measures with the frame.
    w->setFixedSize(pixelSizeFromTwips(w, widthTwips, heightTwips));
}

QPoint centredPosTwips(const QWidget* w)
{
    const ScreenTwips t = screenTwips(w);
    const QSize size = windowSizeTwips(w);
    return {CentredPosition(t.width, size.width()), CentredPosition(t.height, size.height())};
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
    // There is no handle before the native window exists; it then takes the flags from the widget
    // when it is created.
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
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    // Put back as found, so that a later plain show() activates as before.
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
}
} // namespace

// Also shows a hidden window; setTopmostHint() alone changes the flag and leaves it hidden.
void MakeTopmost(QWidget* w)
{
    setTopmostHint(w, true);
    showWithoutActivating(w);
}

void MakeNotTopmost(QWidget* w)
{
    setTopmostHint(w, false);
    showWithoutActivating(w);
}

} // namespace lumarick
