// Test helper: a keyboard on mutter's headless seat. That seat has no input device of its own; mutter
// adds a virtual keyboard while a remote-desktop session runs and ends the session when the client
// that opened it leaves the session bus, so this program stays running. wl-copy needs the keyboard
// (it takes the clipboard with a key focus of its own), and key presses for the program's windows go
// through it. Commands come on stdin, one a line:
//   key NAME...   presses and releases each key in turn: Escape, Return, Tab, space, F1-F12, a single
//                 printable character, or a keysym number (0xff1b)
// Each command is answered with a line "done" or "failed: WHY". Prints "started" once the session
// runs; ends at the end of stdin or when mutter closes the session.
//   mutterseat [SECONDS]   waits up to SECONDS (default 20) for mutter's remote-desktop service
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kSessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

std::optional<quint32> keysym(const QString& name)
{
    static const struct {
        const char* name;
        quint32 keysym;
    } named[] = {
        {"Escape", 0xff1b}, {"Return", 0xff0d}, {"Tab", 0xff09}, {"space", 0x20}, {"Shift_L", 0xffe1}};
    for (const auto& key : named)
        if (name == QLatin1String(key.name))
            return key.keysym;
    bool ok = false;
    if (name.startsWith(QLatin1Char('F'))) {
        const uint n = name.mid(1).toUInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return 0xffbe + n - 1;
    }
    if (name.startsWith(QLatin1String("0x"))) {
        const uint value = name.mid(2).toUInt(&ok, 16);
        if (ok)
            return value;
    }
    // Printable Latin-1 characters are their own keysyms.
    if (name.size() == 1 && name[0].unicode() > 0x20 && name[0].unicode() < 0x7f)
        return name[0].unicode();
    return std::nullopt;
}

class Seat {
public:
    explicit Seat(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Opens and starts a session; mutter may still be starting when we are.
    QString open(int seconds)
    {
        const QDeadlineTimer deadline(seconds * 1000);
        while (!bus_.interface()->isServiceRegistered(kService)) {
            if (deadline.hasExpired())
                return QStringLiteral("%1 did not appear on the session bus within %2 s")
                    .arg(kService)
                    .arg(seconds);
            QThread::msleep(100);
        }
        QDBusInterface desktop(kService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kService, bus_);
        const QDBusReply<QDBusObjectPath> created = desktop.call(QStringLiteral("CreateSession"));
        if (!created.isValid())
            return QStringLiteral("CreateSession: ") + created.error().message();
        session_ =
            std::make_unique<QDBusInterface>(kService, created.value().path(), kSessionInterface, bus_);
        const QDBusReply<void> started = session_->call(QStringLiteral("Start"));
        if (!started.isValid())
            return QStringLiteral("Start: ") + started.error().message();
        bus_.connect(kService, created.value().path(), kSessionInterface, QStringLiteral("Closed"),
                     QCoreApplication::instance(), SLOT(quit()));
        return {};
    }

    QString press(const QStringList& names)
    {
        for (const QString& name : names) {
            const std::optional<quint32> sym = keysym(name);
            if (!sym)
                return QStringLiteral("no key named '%1'").arg(name);
            for (const bool down : {true, false}) {
                const QDBusReply<void> sent =
                    session_->call(QStringLiteral("NotifyKeyboardKeysym"), *sym, down);
                if (!sent.isValid())
                    return QStringLiteral("NotifyKeyboardKeysym %1: %2").arg(name, sent.error().message());
                // A press and its release in the same instant read as no press to some toolkits.
                QThread::msleep(20);
            }
        }
        return {};
    }

private:
    QDBusConnection bus_;
    std::unique_ptr<QDBusInterface> session_;
};

QString runCommand(Seat& seat, const QString& line)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2 && words.takeFirst() == QLatin1String("key"))
        return seat.press(words);
    return QStringLiteral("unknown command '%1'").arg(line);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc >= 2 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "mutterseat: no session bus: %s\n",
                     bus.lastError().message().toUtf8().constData());
        return 1;
    }
    Seat seat(bus);
    if (const QString error = seat.open(seconds); !error.isEmpty()) {
        std::fprintf(stderr, "mutterseat: %s\n", error.toUtf8().constData());
        return 1;
    }
    // The first key of a new session reaches no window (seen with mutter 43.8 and XWayland 22.1: a
    // Return for a focused dialog did nothing, the next one closed it). A Shift press takes that place.
    if (const QString error = seat.press({QStringLiteral("Shift_L")}); !error.isEmpty()) {
        std::fprintf(stderr, "mutterseat: %s\n", error.toUtf8().constData());
        return 1;
    }
    say(QStringLiteral("started"));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            if (line.isEmpty())
                continue;
            const QString error = runCommand(seat, line);
            say(error.isEmpty() ? QStringLiteral("done") : QStringLiteral("failed: ") + error);
        }
    });
    return app.exec();
}
