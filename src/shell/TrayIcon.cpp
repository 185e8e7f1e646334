/*
 * Builds the tray menu once, at construction, while the icon itself comes with add() and goes with
 * remove(). Menu entries call TrayWindow's handlers directly; presses on the icon pass through
 * onActivated(). If add() finds no tray host, a one-shot timer looks again and emits hostMissing()
 * when there is still none, upon which TrayWindow turns into a window that can be minimised
 * normally.
 */
#include "shell/TrayIcon.h"

#include "shell/TrayIconNames.h"
#include "shell/TrayWindow.h"
#include "widgets/Artwork.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace lumarick {

TrayIcon::TrayIcon(TrayWindow& window) : QObject(&window), window_(window)
{
    buildMenu();
}

TrayIcon::~TrayIcon()
{
    // The menu has no parent, so nothing else deletes it; the icon and the timer are children of
    // this object.
    delete menu_;
}

QAction* TrayIcon::addMenuEntry(const char* name, const QString& caption, void (TrayWindow::*handler)())
{
    QAction* action = menu_->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, &window_, handler);
    return action;
}

void TrayIcon::addSeparator(const char* name)
{
    menu_->addSeparator()->setObjectName(QLatin1String(name));
}

void TrayIcon::buildMenu()
{
    // Not a child widget: a popup parented to a hidden window misbehaves on some desktops.
    menu_ = new QMenu;
    menu_->setObjectName(QLatin1String(names::trayMenu::kMenu));
    menu_->setTitle(QStringLiteral("&Optionen"));
    addMenuEntry(names::trayMenu::kShow, QStringLiteral("Show &Lumarick"), &TrayWindow::showMainWindow);
    addMenuEntry(names::trayMenu::kClearClipboard, QStringLiteral("Clear &ClipBoard"),
                 &TrayWindow::clearClipboard);
    addSeparator(names::trayMenu::kPlacementSeparator);
    // Kept because TrayWindow disables it while the window is hidden or minimised and enables it
    // again on showing.
    savePositionEntry_ = addMenuEntry(names::trayMenu::kSavePosition, QStringLiteral("Save Window&Position"),
                                      &TrayWindow::saveWindowPosition);
    addMenuEntry(names::trayMenu::kCentreAndSave, QStringLiteral("Ce&nter and Save"),
                 &TrayWindow::centreAndSavePosition);
    addMenuEntry(names::trayMenu::kRepositionManually, QStringLiteral("Reposition &Manually"),
                 &TrayWindow::openWinPosWindow);
    addSeparator(names::trayMenu::kWindowSeparator);
    alwaysOnTopEntry_ = addMenuEntry(names::trayMenu::kAlwaysOnTop, QStringLiteral("&Always on Top"),
                                     &TrayWindow::toggleAlwaysOnTop);
    alwaysOnTopEntry_->setCheckable(true);
    // Starts checked; TrayWindow::startUp() clears it when the setting is off. setChecked() does
    // not emit triggered(), so neither call runs toggleAlwaysOnTop().
    alwaysOnTopEntry_->setChecked(true);
    addMenuEntry(names::trayMenu::kSettings, QStringLiteral("&Settings..."), &TrayWindow::openSettingsWindow);
    addSeparator(names::trayMenu::kInfoSeparator);
    addMenuEntry(names::trayMenu::kInfo, QStringLiteral("&Info..."), &TrayWindow::openInfoWindow);
    addMenuEntry(names::trayMenu::kStartHelp, QStringLiteral("Start&Help..."),
                 &TrayWindow::openStartHelpWindow);
    addSeparator(names::trayMenu::kExitSeparator);
    addMenuEntry(names::trayMenu::kExit, QStringLiteral("E&xit Lumarick"), &TrayWindow::exitProgram);
}

// Separators are actions too and can be found by their names; an unknown name gives null.
QAction* TrayIcon::menuEntry(const QString& name) const
{
    const QList<QAction*> actions = menu_->actions();
    for (QAction* action : actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TrayIcon::add(int waitMs)
{
    icon_ = new QSystemTrayIcon(Artwork::programIcon(), this);
    icon_->setObjectName(QLatin1String(names::trayMenu::kIcon));
    icon_->setToolTip(toolTip_);
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    icon_->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        waitForTray(waitMs);
}

void TrayIcon::setToolTip(const QString& text)
{
    toolTip_ = text;
    // Before add() the text is only stored, and add() applies it.
    if (icon_)
        icon_->setToolTip(text);
}

void TrayIcon::waitForTray(int waitMs)
{
    // Desktops often start their panel after the programs they auto-start; an XEmbed host that
    // appears later embeds the icon by itself, so wait a little before falling back.
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    wait_->setInterval(waitMs);
    connect(wait_, &QTimer::timeout, this, [this] {
        // Asked once, at the end of the wait: with waitMs at 5000, a host that arrives after 3
        // seconds and stays means no signal.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            Q_EMIT hostMissing();
    });
    wait_->start();
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as a double or middle click, do nothing here.
    if (reason == QSystemTrayIcon::Trigger)
        window_.showMainWindow();
    else if (reason == QSystemTrayIcon::Context)
        popUpMenu(QCursor::pos());
}

void TrayIcon::popUpMenu(const QPoint& pointer)
{
    // Polishing applies the style and font first, so the size hint is right even before the menu
    // has ever been shown.
    menu_->ensurePolished();
    const int width = menu_->sizeHint().width();
    // popup() takes the top left corner: with the pointer at x 1900 and a menu 200 wide, the left
    // edge goes to 1700.
    menu_->popup(QPoint(pointer.x() - width, pointer.y()));
}

void TrayIcon::remove()
{
    // Stopped before the check for an icon, so that hostMissing() cannot follow a removal.
    if (wait_)
        wait_->stop();
    if (!icon_)
        return;
    icon_->hide();
    delete icon_;
    // Cleared so that icon() reports null, setToolTip() skips the deleted icon and a second
    // remove() returns early.
    icon_ = nullptr;
}

} // namespace lumarick
