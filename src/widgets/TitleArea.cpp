/*
 * Builds the title row and the clickable label it is made of. A label emits clicked() after a left
 * press and release over it, and can refit its font to its width on every resize. makeTitleArea()
 * lays out the four labels and connects each to the WindowOps it was given, which must therefore
 * outlive the row.
 */
#include "widgets/TitleArea.h"

#include "widgets/Artwork.h"
#include "widgets/TitleAreaNames.h"
#include "widgets/WindowOps.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace lumarick {

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Both halves must happen here: dragging off the label before letting go cancels the click.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so the slot finds the press already cleared and the base class finished.
    if (click)
        Q_EMIT clicked();
}

void ClickableLabel::setShrinkToFit(bool on)
{
    shrinkToFit_ = on;
    // The font of this moment becomes the full size, so set the font before switching this on.
    fullFont_ = font();
    fitText();
}

void ClickableLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitText();
}

QSize ClickableLabel::minimumSizeHint() const
{
    if (!shrinkToFit_)
        return QLabel::minimumSizeHint();
    // The width is negotiable: the font shrinks to whatever the layout grants.
    return {1, QLabel::minimumSizeHint().height()};
}

void ClickableLabel::fitText()
{
    if (!shrinkToFit_ || width() <= 0)
        return;
    // Starting from the full font lets the text grow again when the label widens.
    QFont f = fullFont_;
    const int full = QFontMetrics(f).horizontalAdvance(text());
    // A 28.2 point text 300 pixels wide in a label of 200 gets 28.2 * 200 / 300 = 18.8 points; at
    // a width of 50 the result would be 4.7, so the floor of 6 applies.
    if (full > width() && full > 0)
        f.setPointSizeF(qMax(6.0, fullFont_.pointSizeF() * width() / full));
    // Setting a font can cause a new layout and so another resize; skipping an equal font ends
    // that circle.
    if (f != font())
        setFont(f);
}

namespace {

const char* const kMakerTip = "Click here if you want to know more about Quorvel...";
const char* const kProductTip = "Click here if you want to know more about Lumarick...";

ClickableLabel* makeLogo(const char* name, QWidget* parent)
{
    auto* logo = new ClickableLabel(parent);
    logo->setObjectName(QLatin1String(name));
    logo->setPixmap(Artwork::makerLogo(QSize(73, 45)));
    logo->setToolTip(QString::fromLatin1(kMakerTip));
    logo->setAccessibleName(QStringLiteral("Quorvel logo"));
    logo->setCursor(Qt::PointingHandCursor);
    return logo;
}

ClickableLabel* makeTitleLabel(const char* name, const char* text, double points, bool bold, QWidget* parent)
{
    auto* label = new ClickableLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Times New Roman"));
    // Where the named face is missing, the hint has Qt look for another serif one.
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setToolTip(QString::fromLatin1(kProductTip));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TitleArea makeTitleArea(WindowOps& windows, QWidget* parent)
{
    TitleArea area{};
    area.widget = new QWidget(parent);
    area.widget->setObjectName(QLatin1String(names::title::kArea));
    area.leftLogo = makeLogo(names::title::kLeftLogo, area.widget);
    area.rightLogo = makeLogo(names::title::kRightLogo, area.widget);
    area.makerName = makeTitleLabel(names::title::kMakerName, "Quorvel's", 10.2, false, area.widget);
    area.programName = makeTitleLabel(names::title::kProgramName, "Lumarick", 28.2, true, area.widget);
    // Comes after makeTitleLabel() has set the 28.2 point font, which is thus kept as the full
    // size.
    area.programName->setShrinkToFit(true);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(area.makerName);
    names->addWidget(area.programName);
    auto* row = new QHBoxLayout(area.widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area.leftLogo, 0, Qt::AlignTop);
    // The stretch of 1 gives the names the width that the logos leave over.
    row->addLayout(names, 1);
    row->addWidget(area.rightLogo, 0, Qt::AlignTop);

    // With area.widget as the context, the connections end when it is destroyed.
    for (ClickableLabel* part : {area.leftLogo, area.rightLogo, area.programName, area.makerName})
        QObject::connect(part, &ClickableLabel::clicked, area.widget,
                         [&windows] { windows.openInfoWindow(); });
    return area;
}

} // namespace lumarick
