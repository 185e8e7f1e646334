/*
 * Puts the running program on the session bus: two adaptors, children of the RemoteService, turn
 * each bus call into a plain method call on it, and those methods act on the TrayWindow. The
 * constructor makes the adaptors, so both interfaces exist before registerOnBus() exports the
 * object. Calls that show the window pass the caller's start-up tokens along, so that it can ask
 * for the focus.
 */
#include "shell/RemoteService.h"

#include "core/CommandLine.h"
#include "lists/EntryList.h"
#include "lists/Lists.h"
#include "platform/RemoteClient.h"
#include "shell/TrayWindow.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QTimer>
#include <cstdio>

namespace lumarick {

namespace {

class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(RemoteService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

public Q_SLOTS:
    void Activate(const QVariantMap& platformData) { service_.activate(platformData); }
    // The list of files is dropped: an Open call shows the window just as Activate does.
    void Open(const QStringList&, const QVariantMap& platformData) { service_.activate(platformData); }
    void ActivateAction(const QString& action, const QVariantList& parameter, const QVariantMap& platformData)
    {
        service_.activateAction(action, parameter, platformData);
    }

private:
    RemoteService& service_;
};

class ListsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "example.quorvel.Lumarick.Lists")
public:
    explicit ListsAdaptor(RemoteService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

public Q_SLOTS:
    // Every entry of "clip" or "pad", newest first, as UTF-8 (no D-Bus string may hold every text).
    QByteArrayList Entries(const QString& list) { return service_.entries(list); }
    // Puts the entry on the clipboard as a double click on its row does; an empty answer when done,
    // otherwise why not.
    QString Copy(const QString& list, int entry) { return service_.copy(list, entry); }

private:
    RemoteService& service_;
};

// A missing key gives an invalid QVariant, whose string is empty, so the caller gets an empty
// array and no error.
QByteArray platformValue(const QVariantMap& data, const char* name)
{
    return data.value(QLatin1String(name)).toString().toUtf8();
}

TrayWindow::Arrival arrivalOf(const QVariantMap& platformData)
{
    // TrayWindow::takeFocusWhenShown() uses the start-up id under X11 and the activation token
    // under Wayland.
    return {platformValue(platformData, "desktop-startup-id"),
            platformValue(platformData, "activation-token")};
}

} // namespace

RemoteService::RemoteService(TrayWindow& window, QObject* parent) : QObject(parent), window_(window)
{
    qDBusRegisterMetaType<QByteArrayList>();
    // Owned by this object as their parent. registerObject() exports by default the adaptors it
    // finds among the object's children, so no pointer is kept.
    new ApplicationAdaptor(*this);
    new ListsAdaptor(*this);
}

bool RemoteService::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object goes first: once the name is visible, a caller may send to it at once and must
    // find the object there.
    if (!bus.registerObject(remoteObjectPath(), this) || !bus.registerService(remoteBusName())) {
        std::fprintf(stderr, "lumarick: cannot take the name %s on the session bus: %s\n",
                     qPrintable(remoteBusName()), qPrintable(bus.lastError().message()));
        return false;
    }
    return true;
}

void RemoteService::activate(const QVariantMap& platformData)
{
    // -1 leaves the current tab as it is; only an index from 0 up switches it.
    window_.showFromOutside(-1, arrivalOf(platformData));
}

void RemoteService::activateAction(const QString& action, const QVariantList& parameter,
                                   const QVariantMap& platformData)
{
    if (action == QLatin1String("show")) {
        // The tab goes through the command-line parser, so both ways in accept the same names.
        // Only the first parameter counts: ["pad"] is parsed as "--show pad", an empty list as
        // "--show".
        const CommandLine line = CommandLine::parse(
            parameter.isEmpty() ? QStringList{QStringLiteral("--show")}
                                : QStringList{QStringLiteral("--show"), parameter.first().toString()});
        window_.showFromOutside(line.tab, arrivalOf(platformData));
    } else if (action == QLatin1String("toggle")) {
        window_.toggleFromOutside(arrivalOf(platformData));
    } else if (action == QLatin1String("quit")) {
        // After the answer has gone out: the caller then waits for our name to go.
        QTimer::singleShot(0, &window_, [this] { window_.exitProgram(); });
    }
}

QByteArrayList RemoteService::entries(const QString& list) const
{
    // Any name but "pad" selects the clip list, here and in copy(). An entry's place in the answer
    // is the number copy() takes.
    const EntryList& entries = list == QLatin1String("pad") ? window_.lists().pad() : window_.lists().clip();
    QByteArrayList texts;
    texts.reserve(entries.rows());
    for (int row = 0; row < entries.rows(); ++row)
        texts.append(entries.slot(row).toUtf8());
    return texts;
}

QString RemoteService::copy(const QString& list, int entry)
{
    const bool pad = list == QLatin1String("pad");
    const int rows = pad ? window_.lists().pad().rows() : window_.lists().clip().rows();
    // Rows count from 0: with 3 rows, 0 to 2 pass and 3 is refused, and an empty list refuses
    // every number. The count is taken now, as the list may have changed since the caller read it.
    if (entry < 0 || entry >= rows)
        return entryOutOfRangeText(pad ? CommandLine::ListName::Pad : CommandLine::ListName::Clip, entry,
                                   rows);
    // Builds the window's pages first if it has never been shown, because the tab's own row
    // handling does the work.
    window_.chooseEntry(pad, entry);
    return {};
}

} // namespace lumarick

#include "RemoteService.moc"
