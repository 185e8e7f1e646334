#pragma once

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <functional>

class QWidget;

namespace lumarick {

// The screen as the placement rules see it: whole screen, in twips.
struct ScreenTwips {
    double width = 0;
    double height = 0;
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
};

ScreenTwips screenTwips(const QWidget* w);
// Every screen of the desktop with its offset, in twips of the widget's screen.
QList<QRectF> desktopTwips(const QWidget* w);
// Whether a window whose outer frame starts at (left, top) and is `width` wide keeps a part of its
// title bar on the area that the user can grab: `grip` wide and `titleBar` high (all in twips).
bool titleBarOnArea(const QRectF& area, double left, double top, double width, double grip, double titleBar);

// A window's outer size and position in twips.
QSize windowSizeTwips(const QWidget* w);
QPoint windowPosTwips(const QWidget* w);
// Moves a window's outer frame to a position in twips.
void moveWindowTwips(QWidget* w, double leftTwips, double topTwips);
// A size in twips as whole pixels on the widget's screen.
QSize pixelSizeFromTwips(const QWidget* w, double widthTwips, double heightTwips);
// Gives a window a fixed size in twips.
void setFixedSizeTwips(QWidget* w, double widthTwips, double heightTwips);
// Places a control inside its parent, position and size in twips, turned into pixels at the screen
// of `scale`.
void setGeometryTwips(QWidget* w, const QWidget* scale, double left, double top, double width, double height);
// Centres a window on its screen with the centring formula.
void centreWindow(QWidget* w);
// For a window just placed before the window manager framed it: runs place once more when the
// frame arrives and is not the one the placement assumed, so the first show lands where every
// later show does.
void placeAgainOnceFramed(QWidget* w, const std::function<void()>& place);
// The centred position of w on its screen, in twips.
QPoint centredPosTwips(const QWidget* w);

// Put a window into, or take it out of, the topmost band at its place and size, and show it
// without activating it. The band is toggled on the existing native window, never by re-creating
// it, so the window neither flashes nor moves.
void makeTopmost(QWidget* w);
void makeNotTopmost(QWidget* w);
// Sets or clears the band hint without showing the window.
void setTopmostHint(QWidget* w, bool on);
bool isTopmost(const QWidget* w);

} // namespace lumarick
