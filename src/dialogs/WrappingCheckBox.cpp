/*
 * A check box whose caption wraps over several lines, which QCheckBox does not do by itself. It
 * reports a height that depends on the width, raises its minimum height after a resize, and paints
 * the indicator and the wrapped text separately. Measuring and painting share kTextFlags,
 * indicatorSpan and the vertical padding, and must go on doing so, or the text would no longer fit
 * the height claimed for it.
 */
#include "dialogs/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace lumarick {

namespace {
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kPreferredTextWidth = 300; // pixels; wider captions wrap
constexpr int kVerticalPadding = 2;
} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::indicatorSpan() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

int WrappingCheckBox::heightForWidth(int width) const
{
    const int textWidth = std::max(1, width - indicatorSpan());
    // The rectangle is made about a million pixels high so that only the width limits the text.
    // Two lines of 15 pixels give 30, and with the padding the box asks for 34, provided the
    // indicator is no taller than the text.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, textWidth, 1 << 20), kTextFlags, this->text());
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return std::max(text.height(), indicator) + 2 * kVerticalPadding;
}

QSize WrappingCheckBox::sizeHint() const
{
    const int oneLine = fontMetrics().horizontalAdvance(text());
    // With a span of 20, a caption 400 pixels wide yields 20 + 300 + 1 = 321.
    const int width = indicatorSpan() + std::min(oneLine, kPreferredTextWidth) + 1;
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    int longestWord = 0;
    // Lines break only between words, so the longest word sets the narrowest useful width.
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fontMetrics().horizontalAdvance(word));
    const int width = indicatorSpan() + longestWord + 1;
    return {width, heightForWidth(width)};
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    // Box layouts beside a fixed-size button do not ask for the height at the width they grant,
    // so claim it once the width is known; otherwise the wrapped lines spill over the widgets above.
    const int needed = heightForWidth(width());
    // Setting the minimum only when it differs avoids needless new layout passes from within a
    // resize.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

QRect WrappingCheckBox::textRect() const
{
    return rect().adjusted(indicatorSpan(), kVerticalPadding, 0, -kVerticalPadding);
}

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const QRect text = textRect();
    painter.drawItemText(text, Qt::AlignLeft | Qt::AlignVCenter | kTextFlags, option.palette, isEnabled(),
                         this->text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame encloses the text as wrapped, not the whole area set aside for it.
        focus.rect = style()->itemTextRect(fontMetrics(), text, Qt::AlignLeft | Qt::AlignVCenter | kTextFlags,
                                           isEnabled(), this->text());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace lumarick
