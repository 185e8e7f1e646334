#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace lumarick {

// The program's pictures, drawn rather than shipped as files so that they stay sharp at any size.
namespace Artwork {
QIcon programIcon();
QPixmap programPixmap(int size);
// The program icon as an image (needs no display) and as SVG text, for the icon files the package
// installs.
QImage programImage(int size);
QByteArray programIconSvg();
QPixmap makerLogo(QSize size);
// The small picture on each main-window tab: 0 Clip, 1 Pad, 2 Calc, 3 Timer, 4 ToDo.
QIcon tabIcon(int tab);
// The small pictures on the list tabs' buttons. Drawn here rather than taken from the desktop's icon
// theme: looking a theme up costs the start-up more than everything else on those tabs.
enum class Tool { Clear, Delete, Add, MoveRight, MoveLeft, MoveDown, Sweep };
QIcon toolIcon(Tool tool);
} // namespace Artwork

} // namespace lumarick
