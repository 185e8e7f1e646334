/*
 * Gives check boxes and radio buttons captions that wrap over several lines. Both share one set of
 * helper functions, which receive the style constants of their kind as a ToggleIndicator. The size
 * hints and heightForWidth() measure the wrapped caption, each resize claims the height needed at
 * the new width, and painting lays the text out with the same flags and offsets as the measuring.
 */
#include "widgets/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace lumarick {

namespace {

// Used for measuring and for painting; if the two differed, the lines could break elsewhere than
// the height allows for.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kPreferredTextWidth = 300; // pixels; wider captions wrap
constexpr int kVerticalPadding = 2;

} // namespace

// The style values in which a check box and a radio button differ.
struct ToggleIndicator {
    QStyle::PixelMetric width;
    QStyle::PixelMetric height;
    QStyle::PixelMetric spacing;
    QStyle::SubElement rect;
    QStyle::PrimitiveElement primitive;
};

namespace {

using Indicator = ToggleIndicator;

constexpr Indicator kCheckIndicator{QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
                                    QStyle::PM_CheckBoxLabelSpacing, QStyle::SE_CheckBoxIndicator,
                                    QStyle::PE_IndicatorCheckBox};
constexpr Indicator kRadioIndicator{QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_ExclusiveIndicatorHeight,
                                    QStyle::PM_RadioButtonLabelSpacing, QStyle::SE_RadioButtonIndicator,
                                    QStyle::PE_IndicatorRadioButton};

void makeWrapping(QAbstractButton* button)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth().
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
}

int indicatorSpan(const QAbstractButton* button, const Indicator& kind)
{
    return button->style()->pixelMetric(kind.width, nullptr, button) +
           button->style()->pixelMetric(kind.spacing, nullptr, button);
}

int wrappedHeight(const QAbstractButton* button, const Indicator& kind, int width)
{
    // At least one pixel remains for the text, even if the button is narrower than its indicator.
    const int textWidth = std::max(1, width - indicatorSpan(button, kind));
    // The height of 1 << 20 pixels is practically unlimited, so only the width restricts the text.
    const QRect text =
        button->fontMetrics().boundingRect(QRect(0, 0, textWidth, 1 << 20), kTextFlags, button->text());
    const int indicator = button->style()->pixelMetric(kind.height, nullptr, button);
    // Three lines of 16 pixels beside an indicator of 14 give 48 + 4 = 52; a short caption never
    // goes below the indicator's height plus padding.
    return std::max(text.height(), indicator) + 2 * kVerticalPadding;
}

QSize preferredSize(const QAbstractButton* button, const Indicator& kind)
{
    const int oneLine = button->fontMetrics().horizontalAdvance(button->text());
    // With an indicator span of 20, a caption of 150 pixels gives 171 and one of 420 gives 20 +
    // 300 + 1 = 321, where it wraps.
    const int width = indicatorSpan(button, kind) + std::min(oneLine, kPreferredTextWidth) + 1;
    return {width, wrappedHeight(button, kind, width)};
}

QSize smallestSize(const QAbstractButton* button, const Indicator& kind)
{
    // Wrapping breaks between words, so the longest word sets the least width. An empty caption
    // leaves just the indicator span and one pixel.
    int longestWord = 0;
    for (const QString& word : button->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, button->fontMetrics().horizontalAdvance(word));
    const int width = indicatorSpan(button, kind) + longestWord + 1;
    return {width, wrappedHeight(button, kind, width)};
}

void claimHeight(QAbstractButton* button, const Indicator& kind)
{
    // Box layouts beside a fixed-size button do not ask for the height at the width they grant,
    // so claim it once the width is known; otherwise the wrapped lines spill over the widgets above.
    const int needed = wrappedHeight(button, kind, button->width());
    // A new minimum height can cause another resize, which leads back here; at an unchanged width
    // the values then agree and the cycle ends.
    if (button->minimumHeight() != needed)
        button->setMinimumHeight(needed);
}

void paintWrapped(QAbstractButton* button, const Indicator& kind, const QStyleOptionButton& option)
{
    QStylePainter painter(button);
    QStyleOptionButton indicator = option;
    // The style locates the indicator from the whole button's option; only the copy gets the small
    // rectangle.
    indicator.rect = button->style()->subElementRect(kind.rect, &option, button);
    painter.drawPrimitive(kind.primitive, indicator);

    const QRect text =
        button->rect().adjusted(indicatorSpan(button, kind), kVerticalPadding, 0, -kVerticalPadding);
    painter.drawItemText(text, Qt::AlignLeft | Qt::AlignVCenter | kTextFlags, option.palette,
                         button->isEnabled(), button->text(), QPalette::WindowText);
    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        // The focus frame surrounds the text as laid out, not the whole area reserved for it.
        focus.rect = button->style()->itemTextRect(button->fontMetrics(), text,
                                                   Qt::AlignLeft | Qt::AlignVCenter | kTextFlags,
                                                   button->isEnabled(), button->text());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace

// These specialisations stand ahead of the member functions and instantiations that use them, as
// the language requires a specialisation to be declared before its first use.
template <> const ToggleIndicator& WrappingToggle<QCheckBox>::indicator()
{
    return kCheckIndicator;
}

template <> const ToggleIndicator& WrappingToggle<QRadioButton>::indicator()
{
    return kRadioIndicator;
}

template <class Button>
WrappingToggle<Button>::WrappingToggle(const QString& text, QWidget* parent) : Button(text, parent)
{
    makeWrapping(this);
}

template <class Button> int WrappingToggle<Button>::heightForWidth(int width) const
{
    return wrappedHeight(this, indicator(), width);
}

template <class Button> QSize WrappingToggle<Button>::sizeHint() const
{
    return preferredSize(this, indicator());
}

template <class Button> QSize WrappingToggle<Button>::minimumSizeHint() const
{
    return smallestSize(this, indicator());
}

template <class Button> void WrappingToggle<Button>::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first; the height is then claimed for the width now in
    // force.
    Button::resizeEvent(event);
    claimHeight(this, indicator());
}

template <class Button> void WrappingToggle<Button>::paintEvent(QPaintEvent*)
{
    // The base class's painting is left out, since it would draw its own caption; the option still
    // carries the state, such as checked or disabled.
    QStyleOptionButton option;
    this->initStyleOption(&option);
    paintWrapped(this, indicator(), option);
}

// The member definitions are in a source file, so the code for both button types must be generated
// here. A further type needs its own indicator() and a line like these.
template class WrappingToggle<QCheckBox>;
template class WrappingToggle<QRadioButton>;

} // namespace lumarick
