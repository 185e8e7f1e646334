#include "widgets/WrappingButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace lumarick {

namespace {
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
} // namespace

WrappingButton::WrappingButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Unlike a plain button it may be narrower than its one-line caption.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize WrappingButton::padding() const
{
    // What the style puts around a caption: the size of a captionless button around nothing (with
    // a caption the style would also impose its minimum width, which wrapping is there to avoid).
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), this);
}

int WrappingButton::twoLineWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    const QString caption = text();
    int best = metrics.horizontalAdvance(caption);
    for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at >= 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        const int first = metrics.horizontalAdvance(caption.left(at));
        const int second = metrics.horizontalAdvance(caption.mid(at + 1));
        best = std::min(best, std::max(first, second));
    }
    return best + 1;
}

QSize WrappingButton::sizeHint() const
{
    const QSize pad = padding();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + 1;
    return {oneLine + pad.width(), 2 * fontMetrics().lineSpacing() + pad.height()};
}

QSize WrappingButton::minimumSizeHint() const
{
    const QSize pad = padding();
    return {twoLineWidth() + pad.width(), 2 * fontMetrics().lineSpacing() + pad.height()};
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option); // frame, bevel and focus, no caption
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(contents, kTextFlags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace lumarick
