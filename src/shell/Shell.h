#pragma once

#include <QString>

class QWidget;

namespace lumarick {

class Settings;

// What the secondary windows need of the main window: the store, the message box routine, the
// main window itself and the windows it opens.
class Shell {
public:
    virtual ~Shell() = default;

    virtual Settings& settings() = 0;
    virtual QWidget* mainWindow() = 0;

    // The one way to show a message box: keeps it above a topmost main window.
    virtual int MessageBox(const QString& text, int style, const QString& title) = 0;

    // Is the main window in the minimised state (in this program: hidden behind the tray icon)?
    virtual bool isMinimizedState() const = 0;
    // Minimises the main window (the resize rule hides it).
    virtual void setMinimizedState() = 0;
    // Shows the main window (placed by the resize rule when it was hidden).
    virtual void showMainWindow() = 0;
    // Moves the main window; positions in twips.
    virtual void moveMainWindow(int leftTwips, int topTwips) = 0;
    // Whether "Save Window&Position" is enabled, that is the main window is shown.
    virtual bool saveEntryEnabled() const = 0;
    // Presses "Minimize": stores the lists, then minimises the main window.
    virtual void minimizeClick() = 0;
    // Registers a secondary window so that the shutdown closes it.
    virtual void trackSecondaryWindow(QWidget* window) = 0;

    // Opens or brings forward a secondary window.
    virtual void openInfoWindow() = 0;
    virtual void openStartHelpWindow() = 0;
    virtual void openWinPosWindow() = 0;
    // The logo window placed exactly over `over` (the information window).
    virtual void openLogoWindow(QWidget* over) = 0;
};

} // namespace lumarick
