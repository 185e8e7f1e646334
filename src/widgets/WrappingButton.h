#pragma once

#include <QPushButton>

namespace lumarick {

// A push button whose caption may take two lines where the row is too narrow for one, instead of
// being cut at both ends. It is always two lines high, so that a row of them keeps one height.
class WrappingButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize padding() const;
    // The narrowest width at which the caption fits on two lines, broken between words.
    int twoLineWidth() const;
};

} // namespace lumarick
