#pragma once

#include "widgets/Artwork.h"

class QFrame;
class QPushButton;
class QToolButton;
class QString;
class QWidget;

namespace lumarick {

// While a handler rearranges a list's rows, the list's own selection handling must not run halfway
// through: the flag is set for the guard's lifetime and restored after.
class Rearranging {
public:
    explicit Rearranging(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~Rearranging() { flag_ = before_; }
    Rearranging(const Rearranging&) = delete;
    Rearranging& operator=(const Rearranging&) = delete;

private:
    bool& flag_;
    bool before_;
};

// A list tab's button with a picture; it never takes Return for itself.
QPushButton* MakeToolButton(const char* name, const QString& caption, const QString& tooltip,
                            Artwork::Tool picture, QWidget* parent);
// A button with its picture above its caption, for a row of buttons; it takes the focus when
// clicked, as every command button does.
QToolButton* MakePictureButton(const char* name, const QString& caption, const QString& tooltip,
                               Artwork::Tool picture, QWidget* parent);
// The horizontal line between a tab's text box and its list.
QFrame* MakeSeparatorLine(const char* name, QWidget* parent);

} // namespace lumarick
