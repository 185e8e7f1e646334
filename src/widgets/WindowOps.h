#pragma once

class QWidget;

namespace lumarick {

// What the tabs and secondary windows ask of the main window.
class WindowOps {
public:
    virtual ~WindowOps() = default;

    virtual QWidget* mainWindow() = 0;
    // Is the main window in the minimised state (in this program: hidden behind the tray icon)?
    virtual bool isMinimizedState() const = 0;
    // Minimises the main window (the resize rule hides it).
    virtual void setMinimizedState() = 0;
    // What "Minimize" does: stores the lists, then minimises the main window.
    virtual void storeListsAndMinimize() = 0;
    // Registers a secondary window so that the shutdown closes it.
    virtual void trackSecondaryWindow(QWidget* window) = 0;

    // Opens or brings forward the information window.
    virtual void openInfoWindow() = 0;
    // The logo window placed exactly over `over` (the information window).
    virtual void openLogoWindow(QWidget* over) = 0;
};

} // namespace lumarick
