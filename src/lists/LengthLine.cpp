/*
 * Builds a label between two vertical rules as one row and shows or hides all three at once. The
 * label itself holds the caption and tooltip, so the getters read back whatever the setters last
 * put there, and no second copy can drift from it.
 */
#include "lists/LengthLine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace lumarick {

namespace {

QFrame* shortLine(const char* name, QWidget* parent)
{
    // The parent owns the frame and deletes it, so nothing here frees it.
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(12);
    line->hide();
    return line;
}

} // namespace

LengthLine::LengthLine(const char* labelName, const char* leftLineName, const char* rightLineName,
                       std::function<QString(const QString&)> tooltip, const QString& initialTooltip,
                       QWidget* parent)
    : QWidget(parent), tooltip_(std::move(tooltip))
{
    label_ = new QLabel(this);
    label_->setObjectName(QLatin1String(labelName));
    label_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(6);
    label_->setFont(font);
    label_->setToolTip(initialTooltip);
    // Short captions still take 48 pixels, so the rules don't close in around them.
    label_->setMinimumWidth(48);
    label_->hide();
    left_ = shortLine(leftLineName, this);
    right_ = shortLine(rightLineName, this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(left_);
    layout->addWidget(label_);
    layout->addWidget(right_);
    // The line keeps its place when hidden, so the controls around it never jump.
    for (QWidget* w :
         {static_cast<QWidget*>(label_), static_cast<QWidget*>(left_), static_cast<QWidget*>(right_)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
}

void LengthLine::setCaption(const QString& caption)
{
    label_->setText(caption);
    // With a tooltip function, each new caption replaces a text given to setTooltip; without one,
    // that text stays.
    if (tooltip_)
        label_->setToolTip(tooltip_(caption));
}

QString LengthLine::caption() const
{
    return label_->text();
}

void LengthLine::setTooltip(const QString& text)
{
    label_->setToolTip(text);
}

QString LengthLine::tooltip() const
{
    return label_->toolTip();
}

void LengthLine::showLine()
{
    label_->show();
    left_->show();
    right_->show();
}

void LengthLine::hideLine()
{
    label_->hide();
    left_->hide();
    right_->hide();
}

bool LengthLine::isShown() const
{
    // isHidden tells whether the label itself was hidden, so a shown line still counts as shown
    // while its tab is not on screen, where isVisible would say false.
    return !label_->isHidden();
}

} // namespace lumarick
