#pragma once

#include <QDialog>

namespace lumarick {

class Settings;
class WindowOps;

// Base of the program's secondary windows. "Load" is the first show, "unload" the close; each
// runs its rule once. By default the load rule takes a topmost main window out of the topmost
// band (so this window can lie above it) and the unload rule puts it back, each keeping a hidden
// main window hidden. Windows with other rules override onLoad()/onUnload().
class SecondaryWindow : public QDialog {
    Q_OBJECT
public:
    SecondaryWindow(Settings& settings, WindowOps& windows, QWidget* parent = nullptr);
    ~SecondaryWindow() override;

    // Shows the window, or brings it to the front when it is already open.
    void open();
    // Closed: a window whose deletion is still pending must not be shown again.
    bool isUnloaded() const { return unloaded_; }

protected:
    virtual void onLoad();
    virtual void onUnload();

    // The on-top rule's halves: a topmost main window leaves the topmost band while this window is
    // open, and comes back to it after; keepMinimised keeps a hidden main window hidden.
    void onTopLoadRule(bool keepMinimised = true) { setMainWindowTopmost(false, keepMinimised); }
    void onTopUnloadRule(bool keepMinimised = true) { setMainWindowTopmost(true, keepMinimised); }

    Settings& settings() { return settings_; }
    WindowOps& windows() { return windows_; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape and accept()/reject() end the dialog without a close event: unload all the same.
    void done(int result) override;

private:
    void runUnload();
    void setMainWindowTopmost(bool topmost, bool keepMinimised);

    Settings& settings_;
    WindowOps& windows_;
    bool loaded_ = false;
    bool unloaded_ = false;
};

} // namespace lumarick
