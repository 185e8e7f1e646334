/*
 * Draws the program's pictures with QPainter from plain geometry, keeping no state between calls.
 * One list of coloured rectangles, scaled to the side asked for, feeds both the painter and the
 * SVG writer, so the pixmap, image and SVG forms of the program icon agree. The tab and tool
 * pictures are drawn on a fixed 16 by 16 grid instead. Each raster picture starts from a
 * transparent surface, and what is not painted stays see-through.
 */
#include "widgets/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace lumarick::Artwork {

namespace {

const QColor kInk(0x1f, 0x3a, 0x68);
const QColor kPaper(0xf6, 0xf3, 0xe8);
const QColor kAccent(0xe0, 0x8a, 0x1e);

QPixmap blank(QSize size)
{
    QPixmap pm(size);
    // A new pixmap's pixels are undefined until filled; without this, garbage could show around
    // the shapes.
    pm.fill(Qt::transparent);
    return pm;
}

// One filled rectangle of the program icon. A radius of 0 means square corners, which the painter
// and the SVG writer both test for.
struct Shape {
    QRectF rect;
    qreal radius;
    QColor colour;
};

// A clipboard: board, paper and clip, with an "L" on the paper, for a square of side s. The icon
// files the package installs are made from this same list (see programIconSvg), so the tray, the
// menu and the window lists all show one picture.
std::vector<Shape> programShapes(qreal s)
{
    // The "L" is two bars: a letter would load the font database at start-up, before anything
    // shows text. Below about 16 pixels its bars keep a width that still shows.
    const qreal bar = qMax<qreal>(1.5, s * 0.09);
    // List order is paint order: each later shape covers the earlier ones. The upright of the "L"
    // ends at 0.33 + 0.44 = 0.77 of s, and the foot starts one bar above that, so both share a
    // bottom edge at any bar width. At s = 16 the bar is 1.5 rather than 1.44.
    return {
        {QRectF(s * 0.12, s * 0.10, s * 0.76, s * 0.86), s * 0.10, kInk},
        {QRectF(s * 0.20, s * 0.22, s * 0.60, s * 0.66), 0, kPaper},
        {QRectF(s * 0.34, s * 0.04, s * 0.32, s * 0.14), s * 0.05, kAccent},
        {QRectF(s * 0.37, s * 0.33, bar, s * 0.44), 0, kInk},
        {QRectF(s * 0.37, s * 0.77 - bar, s * 0.28, bar), 0, kInk},
    };
}

// Leaves its own pen, brush and antialiasing set on the painter, so a caller that draws on
// afterwards must set them again.
void paintProgram(QPainter& p, qreal s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // An outline would make the shapes larger than the SVG ones, which have no stroke.
    p.setPen(Qt::NoPen);
    for (const Shape& shape : programShapes(s)) {
        p.setBrush(shape.colour);
        if (shape.radius > 0)
            p.drawRoundedRect(shape.rect, shape.radius, shape.radius);
        else
            p.drawRect(shape.rect);
    }
}

} // namespace

QPixmap programPixmap(int size)
{
    QPixmap pm = blank(QSize(size, size));
    QPainter p(&pm);
    paintProgram(p, size);
    return pm;
}

QImage programImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintProgram(p, size);
    return image;
}

// Writes one rect element per shape, in list order, since SVG also paints later elements on top.
QByteArray programIconSvg()
{
    // Must match the width, height and viewBox written in the header below.
    const qreal side = 256;
    // QByteArray::number writes a decimal point in every locale, as SVG needs. Six significant
    // digits are enough here: 256 * 0.12 becomes "30.72".
    auto number = [](qreal v) { return QByteArray::number(v, 'g', 6); };
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                     "viewBox=\"0 0 256 256\">\n";
    for (const Shape& shape : programShapes(side)) {
        svg += "  <rect x=\"" + number(shape.rect.x()) + "\" y=\"" + number(shape.rect.y()) + "\" width=\"" +
               number(shape.rect.width()) + "\" height=\"" + number(shape.rect.height()) + "\"";
        if (shape.radius > 0)
            svg += " rx=\"" + number(shape.radius) + "\" ry=\"" + number(shape.radius) + "\"";
        // QColor::name gives "#rrggbb" without alpha; nothing is lost, as the colours are opaque.
        svg += " fill=\"" + shape.colour.name().toLatin1() + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

QIcon programIcon()
{
    QIcon icon;
    // Each size is painted afresh rather than scaled, so the smallest keeps the minimum bar width.
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addPixmap(programPixmap(size));
    return icon;
}

// Unlike the "L" of the program icon, the letter here is real text, so a call may have to load the
// font database.
QPixmap makerLogo(QSize size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, kInk.lighter(140));
    g.setColorAt(1, kInk);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Inset by one pixel on each side, so the antialiased edge is not cut off by the pixmap's
    // border.
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 6, 6);
    QFont font(QStringLiteral("Serif"));
    font.setBold(true);
    font.setItalic(true);
    // Two thirds of the height in whole pixels, but at least 6: a height of 30 gives 20, while 8
    // would give 5 and is raised to 6.
    font.setPixelSize(qMax(6, size.height() * 2 / 3));
    p.setFont(font);
    p.setPen(kPaper);
    p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("Q"));
    return pm;
}

QIcon tabIcon(int tab)
{
    const int s = 16;
    QPixmap pm = blank(QSize(s, s));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    switch (tab) {
    case 0: // Clip: a small clipboard
        paintProgram(p, s);
        break;
    case 1: // Pad: lined paper
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 1.5, 10, 13));
        // Three lines, at y = 5, 8 and 11.
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case 2: // Calc: a keypad
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // Two rows of three keys, 3 units apart: x = 4.5, 7.5 and 10.5, y = 7.5 and 10.5.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                p.drawRect(QRectF(4.5 + x * 3, 7.5 + y * 3, 1.5, 1.5));
        break;
    case 3: { // Timer: a clock face
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    }
    default: { // ToDo: a ticked box
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(kAccent, 2));
        QPainterPath tick;
        tick.moveTo(4.5, 8);
        tick.lineTo(7, 11);
        tick.lineTo(12, 4.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    }
    // The painter is still in scope, so it has to finish before the icon takes its copy of the
    // pixmap.
    p.end();
    return QIcon(pm);
}

QIcon toolIcon(Tool tool)
{
    const int s = 16;
    QPixmap pm = blank(QSize(s, s));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // An arrow or tick is made of separate lines; the round caps close the notch where their ends
    // meet.
    p.setPen(QPen(tool == Tool::Delete ? QColor(180, 30, 30) : kInk, 2, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    // The second point is the tip, and both wings run back from it.
    auto arrow = [&p](QPointF from, QPointF to, QPointF wing1, QPointF wing2) {
        p.drawLine(from, to);
        p.drawLine(to, wing1);
        p.drawLine(to, wing2);
    };
    // There is no default: a Tool added without a case would give a fully transparent icon.
    switch (tool) {
    case Tool::Clear: // an empty sheet
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        break;
    case Tool::Delete: // a cross
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Tool::Add: // a plus
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case Tool::MoveRight:
        arrow(QPointF(3, 8), QPointF(13, 8), QPointF(9, 4), QPointF(9, 12));
        break;
    case Tool::MoveLeft:
        arrow(QPointF(13, 8), QPointF(3, 8), QPointF(7, 4), QPointF(7, 12));
        break;
    case Tool::MoveDown:
        arrow(QPointF(8, 3), QPointF(8, 13), QPointF(4, 9), QPointF(12, 9));
        break;
    case Tool::Sweep: // a tick going round: completed tasks swept away
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc runs from 60 to 330 degrees and leaves a quarter open on the right.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
        p.drawLine(QPointF(5.5, 8), QPointF(7.5, 10));
        p.drawLine(QPointF(7.5, 10), QPointF(10.5, 6));
        break;
    }
    p.end();
    return QIcon(pm);
}

} // namespace lumarick::Artwork
