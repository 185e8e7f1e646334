#pragma once

#include "widgets/Artwork.h"

class QFrame;
class QPushButton;
class QToolButton;
class QString;
class QWidget;

namespace lumarick {

// A list tab's button with a picture; it never takes Return for itself.
QPushButton* makeToolButton(const char* name, const QString& caption, const QString& tooltip,
                            Artwork::Tool picture, QWidget* parent);
// A button with its picture above its caption, for a row of buttons; it takes the focus when
// clicked, as every command button does.
QToolButton* makePictureButton(const char* name, const QString& caption, const QString& tooltip,
                               Artwork::Tool picture, QWidget* parent);
// The horizontal line between a tab's text box and its list.
QFrame* makeSeparatorLine(const char* name, QWidget* parent);

} // namespace lumarick
