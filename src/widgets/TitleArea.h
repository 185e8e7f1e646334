#pragma once

#include <QLabel>

namespace lumarick {

class WindowOps;

// A label or picture that reports a click (press and release over it).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Scales the font down as far as needed for the text to fit the label's width; the big title
    // is drawn in whatever serif face the system has, and some run wider than the window allows.
    void setShrinkToFit(bool on);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize minimumSizeHint() const override;

private:
    void fitText();

    bool pressed_ = false;
    bool shrinkToFit_ = false;
    QFont fullFont_;
};

// The title area that the main window and several secondary windows carry: the two maker logos and
// the maker's and the program's names between them (their object names are in TitleAreaNames.h); a
// click on any of them opens the information window.
struct TitleArea {
    ClickableLabel* leftLogo;
    ClickableLabel* rightLogo;
    ClickableLabel* programName; // "Lumarick"
    ClickableLabel* makerName;   // "Quorvel's"
    QWidget* widget;             // the four laid out in a row: logo, the two labels stacked, logo
};

TitleArea makeTitleArea(WindowOps& windows, QWidget* parent);

} // namespace lumarick
