#pragma once

#include <QToolButton>

namespace lumarick {

// A button with its picture above its caption. Its press through accessibility (a screen reader
// or a test robot) returns at once and the click follows from the event loop, as a push button's
// does: a tool button would run the handler inside the reader's call, which then hangs for as
// long as a question of the handler stays open.
class PictureButton : public QToolButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);
};

} // namespace lumarick
