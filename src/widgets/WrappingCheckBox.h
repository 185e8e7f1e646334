#pragma once

#include <QCheckBox>
#include <QRadioButton>

namespace lumarick {

// The indicator's metrics and drawing: all that differs between a check box and an option button.
struct ToggleIndicator;

// A check box or option button whose caption wraps onto further lines instead of running past the
// window's edge; the whole area, caption included, toggles it.
template <class Button> class WrappingToggle : public Button {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    WrappingToggle(const QString& text, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

private:
    static const ToggleIndicator& indicator();
};

template <> const ToggleIndicator& WrappingToggle<QCheckBox>::indicator();
template <> const ToggleIndicator& WrappingToggle<QRadioButton>::indicator();
extern template class WrappingToggle<QCheckBox>;
extern template class WrappingToggle<QRadioButton>;

class WrappingCheckBox : public WrappingToggle<QCheckBox> {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr) : WrappingToggle(text, parent)
    {
    }
};

class WrappingRadioButton : public WrappingToggle<QRadioButton> {
    Q_OBJECT
public:
    explicit WrappingRadioButton(const QString& text, QWidget* parent = nullptr)
        : WrappingToggle(text, parent)
    {
    }
};

} // namespace lumarick
