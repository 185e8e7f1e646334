/*
 * Gives secondary windows a load rule at the first show and an unload rule at the end.
 * closeEvent(), done() and the destructor can each end a window, and all go through runUnload(),
 * whose flag lets one call pass. The default rules move the main window out of the topmost band
 * and back.
 */
#include "widgets/SecondaryWindow.h"

#include "core/Settings.h"
#include "store/SettingKeys.h"
#include "widgets/Placement.h"
#include "widgets/WindowOps.h"

#include <QCloseEvent>

namespace lumarick {

SecondaryWindow::SecondaryWindow(Settings& settings, WindowOps& windows, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), settings_(settings),
      windows_(windows)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

SecondaryWindow::~SecondaryWindow()
{
    // A window destroyed without a close (the program ending) still gives the band back.
    if (loaded_)
        runUnload();
}

void SecondaryWindow::open()
{
    show();
    raise();
    activateWindow();
}

void SecondaryWindow::onLoad()
{
    centreWindow(this);
    placeAgainOnceFramed(this, [this] { centreWindow(this); });
    onTopLoadRule();
}

void SecondaryWindow::onUnload()
{
    onTopUnloadRule();
}

void SecondaryWindow::setMainWindowTopmost(bool topmost, bool keepMinimised)
{
    // With the always-on-top setting off, the main window's band is left alone.
    if (!settings_.alwaysOnTop())
        return;
    QWidget* main = windows_.mainWindow();
    if (!main)
        return;
    // A hidden main window only loses or regains its hint: showing it and hiding it again would flash.
    if (keepMinimised && windows_.isMinimizedState())
        setTopmostHint(main, topmost);
    else if (topmost)
        makeTopmost(main);
    else
        makeNotTopmost(main);
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    if (!loaded_) {
        // Set before onLoad(), so a show event raised by the rule itself cannot start it again.
        loaded_ = true;
        onLoad();
    }
    QDialog::showEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // An ignored close leaves the window open, so the unload rule must wait.
    if (event->isAccepted() && loaded_)
        runUnload();
}

void SecondaryWindow::done(int result)
{
    QDialog::done(result);
    // Nothing to do if the window was never shown, has already unloaded or is still on the screen.
    if (!loaded_ || unloaded_ || isVisible())
        return;
    runUnload();
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void SecondaryWindow::runUnload()
{
    if (unloaded_)
        return;
    // Set first, so that a close caused by onUnload() returns above.
    unloaded_ = true;
    onUnload();
}

} // namespace lumarick
