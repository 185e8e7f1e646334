#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QPoint;
class QTimer;

namespace lumarick {

class TrayWindow;

// The main window's icon in the tray and the tray menu: a left press on the icon shows the window,
// a right press pops the menu up, and the menu's entries run the window's own handlers.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(TrayWindow& window);
    ~TrayIcon() override;

    QMenu* menu() const { return menu_; }
    // Null while the icon is not in the tray.
    QSystemTrayIcon* icon() const { return icon_; }
    QAction* menuEntry(const QString& name) const;
    QAction* savePositionEntry() const { return savePositionEntry_; }
    QAction* alwaysOnTopEntry() const { return alwaysOnTopEntry_; }

    // Puts the icon into the tray. Without a tray host, hostMissing() follows when none has
    // appeared after waitMs.
    void add(int waitMs);
    void remove();
    // Kept for an icon added later too.
    void setToolTip(const QString& text);
    // Shows the menu with its right edge at the pointer.
    void popUpMenu(const QPoint& pointer);

Q_SIGNALS:
    void hostMissing();

private:
    void buildMenu();
    QAction* addMenuEntry(const char* name, const QString& caption, void (TrayWindow::*handler)());
    void addSeparator(const char* name);
    void waitForTray(int waitMs);
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    TrayWindow& window_;
    QMenu* menu_ = nullptr;
    QAction* savePositionEntry_ = nullptr;
    QAction* alwaysOnTopEntry_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    QTimer* wait_ = nullptr;
    QString toolTip_;
};

} // namespace lumarick
