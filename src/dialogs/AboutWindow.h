#pragma once

#include "widgets/SecondaryWindow.h"

class QKeyEvent;

namespace lumarick {

// The information window: product name, version, a note about the maker and the maker's
// web address. Its program icon is also the door to the logo window.
class AboutWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit AboutWindow(Settings& settings, WindowOps& windows, QWidget* parent = nullptr);

protected:
    void onLoad() override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumarick
