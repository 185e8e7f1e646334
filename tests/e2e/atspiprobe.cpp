// What a screen reader or a voice-control tool does over AT-SPI, one request a call, for the e2e tests
// and by hand: find an accessible object by its name in the applications the registry lists, then
// give it the focus, read or set its text, or do its first action.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Runs one command against the desktop's accessibility tree over D-Bus and reports the outcome in
// its exit code: 0 for done, 1 for failed, 2 for wrong usage. Finding the accessibility bus and
// waiting for its registry come before any tree walk, because the later commands need both. Those
// commands walk the tree from the registry's root by blocking calls, pick objects by name and
// interface, and then call a method on the match. Nothing is cached between walks, so each poll
// sees the tree as it is then.
constexpr int kCallMs = 5000;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");

int usage()
{
    std::fputs(
        "usage: atspiprobe address [SECONDS]      print the accessibility bus's address, asked on the\n"
        "                                         session bus\n"
        "       atspiprobe registry [SECONDS]     until the registry is on the accessibility bus\n"
        "       atspiprobe wait NAME [SECONDS]    until an application shows an object named NAME\n"
        "       atspiprobe focus NAME             give the focus to the object named NAME that takes it\n"
        "       atspiprobe text NAME              print the text of the object named NAME\n"
        "       atspiprobe set-text NAME TEXT     replace that text\n"
        "       atspiprobe press NAME [ROLE]      do the first action of the object named NAME\n"
        "                                         (and of this role, e.g. \"page tab\")\n"
        "The accessibility bus is $AT_SPI_BUS_ADDRESS; the session bus $DBUS_SESSION_BUS_ADDRESS.\n",
        stderr);
    // Callers return this as the exit code, so a script can tell wrong usage (2) from a command
    // that failed (1).
    return 2;
}

// An object path means something only within the application that exports it, so the bus name
// always travels with it.
struct Object {
    QString service;
    QString path;
};

class Tree {
public:
    explicit Tree(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Every object named `name` that offers `interface` (and has `role`, when given), in the order
    // of a walk from the registry's list of applications.
    QList<Object> find(const QString& name, const QString& interface, const QString& role = {}) const
    {
        // `next` is a queue: objects leave at the front and their children join at the back, so
        // the walk goes level by level. With applications A and B, the order is A, B, A's
        // children, B's children. The root itself is not tested, only what lies below it.
        QList<Object> found;
        QList<Object> next = children({kRegistry, QStringLiteral("/org/a11y/atspi/accessible/root")});
        while (!next.isEmpty()) {
            const Object object = next.takeFirst();
            // The tests run from left to right and stop at the first failure, so an object with
            // another name costs one call here instead of three. An object that fails to answer
            // reads as an empty name, but its interface list is empty too, so it does not match
            // even a search for "".
            if (property(object, QStringLiteral("Name")) == name && interfaces(object).contains(interface) &&
                (role.isEmpty() || call(object, kAccessible, QStringLiteral("GetRoleName")).value(0) == role))
                found.append(object);
            next.append(children(object));
        }
        return found;
    }

    // Returns the reply's arguments, or an empty list on an error or a timeout. Callers read it
    // with value(0), which turns a failure into an empty string or false, so an application that
    // quits during a walk merely drops out of it.
    QVariantList call(const Object& object, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
        message.setArguments(arguments);
        // The bus would start a registry of its own for a name that nobody holds yet.
        message.setAutoStartService(false);
        // Blocks without an event loop, which main never starts. The limit applies to each call,
        // so a walk over several stuck objects can take a multiple of it.
        const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallMs);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QVariantList();
    }

private:
    QList<Object> children(const Object& object) const
    {
        QList<Object> list;
        const QVariantList reply = call(object, kAccessible, QStringLiteral("GetChildren"));
        if (reply.isEmpty())
            return list;
        // Must stay const: QDBusArgument picks its reading overloads of beginArray and
        // beginStructure on a const object, and the others are for writing. The elements are pairs
        // of bus name and object path.
        const auto argument = reply.first().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString service;
            QDBusObjectPath path;
            argument.beginStructure();
            argument >> service >> path;
            argument.endStructure();
            list.append({service, path.path()});
        }
        argument.endArray();
        return list;
    }

    QString property(const Object& object, const QString& name) const
    {
        const QVariantList reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kAccessible, name});
        // Properties.Get wraps its result in a D-Bus variant, which has to be unwrapped before the
        // string can be read.
        return reply.isEmpty() ? QString() : reply.first().value<QDBusVariant>().variant().toString();
    }

    QStringList interfaces(const Object& object) const
    {
        return call(object, kAccessible, QStringLiteral("GetInterfaces")).value(0).toStringList();
    }

    QDBusConnection bus_;
};

// Asks until `answer` gives a value or the time is up.
template <class T> std::optional<T> poll(int seconds, const std::function<std::optional<T>()>& answer)
{
    // The time is checked only after a failed try, so 0 seconds, which is also what toInt makes of
    // a non-number, still asks once. A try under way is not cut short and may end past the
    // deadline.
    const QDeadlineTimer deadline(seconds * 1000);
    for (;;) {
        if (std::optional<T> value = answer())
            return value;
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(50);
    }
}

int address(int seconds)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    const auto found = poll<QString>(seconds, [&]() -> std::optional<QString> {
        // Auto-start stays on here, unlike in Tree::call, so the session bus may launch the
        // service that knows the address.
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, kCallMs);
        const QString text = reply.arguments().value(0).toString();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
    if (!found) {
        std::fputs("atspiprobe: no accessibility bus on the session bus\n", stderr);
        return 1;
    }
    std::printf("%s\n", qPrintable(*found));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.at(0);
    // Handled before the connection below, since this command is how a caller learns the address
    // that the connection needs.
    if (command == QLatin1String("address"))
        return address(args.value(1, QStringLiteral("10")).toInt());

    const QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("AT_SPI_BUS_ADDRESS"), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        std::fputs("atspiprobe: cannot connect to $AT_SPI_BUS_ADDRESS\n", stderr);
        return 1;
    }
    // Comes before the check for a NAME because its only argument is the optional number of
    // seconds.
    if (command == QLatin1String("registry")) {
        const auto up = poll<bool>(args.value(1, QStringLiteral("10")).toInt(), [&]() -> std::optional<bool> {
            return bus.interface()->isServiceRegistered(kRegistry).value() ? std::optional<bool>(true)
                                                                           : std::nullopt;
        });
        return up ? 0 : 1;
    }
    if (args.size() < 2)
        return usage();
    const QString name = args.at(1);
    const Tree tree(bus);
    // Takes the match nearest the root, and the earliest within a level. It reports a miss itself,
    // so its callers just return 1.
    auto first = [&](const QString& interface, const QString& role = {}) -> std::optional<Object> {
        const QList<Object> found = tree.find(name, interface, role);
        if (found.isEmpty()) {
            std::fprintf(stderr, "atspiprobe: no object named \"%s\" with %s\n", qPrintable(name),
                         qPrintable(interface));
            return std::nullopt;
        }
        return found.first();
    };
    const QString component = QStringLiteral("org.a11y.atspi.Component");
    const QString text = QStringLiteral("org.a11y.atspi.Text");

    if (command == QLatin1String("wait")) {
        const auto found =
            poll<bool>(args.value(2, QStringLiteral("10")).toInt(), [&]() -> std::optional<bool> {
                // Calls find directly, as `first` would print a complaint at every failed poll.
                return tree.find(name, kAccessible).isEmpty() ? std::nullopt : std::optional<bool>(true);
            });
        return found ? 0 : 1;
    }
    if (command == QLatin1String("focus")) {
        // A label names the box it stands for, and has the name itself: the one that takes the
        // focus is meant.
        for (const Object& object : tree.find(name, component))
            if (tree.call(object, component, QStringLiteral("GrabFocus")).value(0).toBool())
                return 0;
        std::fprintf(stderr, "atspiprobe: nothing named \"%s\" took the focus\n", qPrintable(name));
        return 1;
    }
    if (command == QLatin1String("text")) {
        const auto object = first(text);
        if (!object)
            return 1;
        // Offsets 0 to -1 ask for the whole text, -1 standing for its end.
        const QVariantList reply = tree.call(*object, text, QStringLiteral("GetText"), {0, -1});
        // No reply is a failure, while an empty text is a success and prints an empty line.
        if (reply.isEmpty())
            return 1;
        std::printf("%s\n", qPrintable(reply.first().toString()));
        return 0;
    }
    // Any other number of arguments falls through to the usage at the end. An empty TEXT still
    // counts as an argument.
    if (command == QLatin1String("set-text") && args.size() == 3) {
        const QString editable = QStringLiteral("org.a11y.atspi.EditableText");
        const auto object = first(editable);
        return object && tree.call(*object, editable, QStringLiteral("SetTextContents"), {args.at(2)})
                             .value(0)
                             .toBool()
                   ? 0
                   : 1;
    }
    if (command == QLatin1String("press")) {
        const QString action = QStringLiteral("org.a11y.atspi.Action");
        // Without a ROLE, args.value(2) is an empty string, which find takes as any role.
        const auto object = first(action, args.value(2));
        // Actions are numbered from 0. A failed call reads as false and so gives 1, like a refused
        // action.
        return object && tree.call(*object, action, QStringLiteral("DoAction"), {0}).value(0).toBool() ? 0
                                                                                                       : 1;
    }
    // Reached by an unknown command that came with a NAME, or by set-text with the wrong number of
    // arguments.
    return usage();
}
