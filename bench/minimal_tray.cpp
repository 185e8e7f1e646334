// The smallest Qt Widgets program with a tray icon: the yardstick for the start-up benchmark.
// Like the real program it keeps a hidden main window and a tray menu, and ends on SIGINT.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

QIcon makeIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Tray"));
    window.resize(360, 420);

    QMenu menu;
    QObject::connect(menu.addAction(QStringLiteral("&Show")), &QAction::triggered, &window, &QWidget::show);
    QObject::connect(menu.addAction(QStringLiteral("E&xit")), &QAction::triggered, &app, &QApplication::quit);

    QSystemTrayIcon tray(makeIcon());
    tray.setToolTip(QStringLiteral("Minimal Tray"));
    tray.setContextMenu(&menu);
    QObject::connect(&tray, &QSystemTrayIcon::activated, &window,
                     [&window](QSystemTrayIcon::ActivationReason r) {
                         if (r == QSystemTrayIcon::Trigger) {
                             window.show();
                             window.activateWindow();
                         }
                     });
    tray.show();
    return QApplication::exec();
}
