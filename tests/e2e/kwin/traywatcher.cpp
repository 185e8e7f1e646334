// Test helper: the tray of a desktop that has no panel, for the KWin tier. It offers
// org.kde.StatusNotifierWatcher on the session bus and is itself the one host registered there: Qt
// shows a tray icon only when the watcher says a host is registered. Items are kept until the program
// that owns them leaves the bus, as a panel's watcher keeps them.
//   traywatcher    runs until killed; prints "watching" once the watcher's name is taken, then one
//                  line for each item or host that comes or goes
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Where an item that registers by its bus name alone offers its interface.
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(const QDBusConnection& bus) : bus_(bus)
    {
        owners_.setConnection(bus);
        owners_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::ownerLeft);
    }

    QStringList registeredItems() const { return items_; }
    bool isHostRegistered() const { return !hosts_.isEmpty(); }
    static int protocolVersion() { return 0; }

    // The watcher's own host, which needs no call over the bus.
    void addOwnHost(const QString& service)
    {
        hosts_.append(service);
        say(QStringLiteral("host registered: ") + service);
    }

public Q_SLOTS:
    // An item names either the bus name that offers it at /StatusNotifierItem or, sent from the
    // connection that offers it, an object path of its own; either way it is known by name and path.
    void RegisterStatusNotifierItem(const QString& serviceOrPath)
    {
        const bool byPath = serviceOrPath.startsWith(QLatin1Char('/'));
        const QString service = byPath ? message().service() : serviceOrPath;
        if (!isOnBus(service))
            return;
        const QString item = service + (byPath ? serviceOrPath : kItemPath);
        if (items_.contains(item))
            return;
        items_.append(item);
        owners_.addWatchedService(service);
        say(QStringLiteral("item registered: ") + item);
        emit StatusNotifierItemRegistered(item);
    }

    void RegisterStatusNotifierHost(const QString& service)
    {
        if (!isOnBus(service) || hosts_.contains(service))
            return;
        const bool first = hosts_.isEmpty();
        hosts_.append(service);
        owners_.addWatchedService(service);
        say(QStringLiteral("host registered: ") + service);
        if (first)
            emit StatusNotifierHostRegistered();
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    // A name nobody owns would stay in the list for ever: nothing would tell us it went away.
    bool isOnBus(const QString& service)
    {
        if (!service.isEmpty() && bus_.interface()->isServiceRegistered(service))
            return true;
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no program owns the name '%1'").arg(service));
        return false;
    }

    void ownerLeft(const QString& service)
    {
        owners_.removeWatchedService(service);
        const QString prefix = service + QLatin1Char('/');
        for (qsizetype i = items_.size() - 1; i >= 0; --i) {
            if (!items_[i].startsWith(prefix))
                continue;
            const QString item = items_.takeAt(i);
            say(QStringLiteral("item unregistered: ") + item);
            emit StatusNotifierItemUnregistered(item);
        }
        if (hosts_.removeAll(service) > 0) {
            say(QStringLiteral("host unregistered: ") + service);
            if (hosts_.isEmpty())
                emit StatusNotifierHostUnregistered();
        }
    }

    QDBusConnection bus_;
    QDBusServiceWatcher owners_;
    QStringList items_;
    QStringList hosts_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "traywatcher: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Watcher watcher(bus);
    // The object is in place before the name is taken: whoever sees the name finds the interface.
    if (!bus.registerObject(kWatcherPath, &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties)) {
        std::fprintf(stderr, "traywatcher: cannot offer %s\n", qPrintable(kWatcherPath));
        return 1;
    }
    const QString host = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(::getpid());
    if (!bus.registerService(host)) {
        std::fprintf(stderr, "traywatcher: cannot take %s\n", qPrintable(host));
        return 1;
    }
    watcher.addOwnHost(host);
    if (!bus.registerService(kWatcherService)) {
        std::fprintf(stderr, "traywatcher: another watcher owns %s\n", qPrintable(kWatcherService));
        return 1;
    }
    say(QStringLiteral("watching"));
    return app.exec();
}

#include "traywatcher.moc"
