#pragma once

#include <QByteArrayList>
#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace lumarick {

// Where the running instance answers on the session bus: its application id as the bus name, the
// id's path, org.freedesktop.Application there, and our own interface for the lists.
QString remoteBusName();
QString remoteObjectPath();
inline constexpr const char* kRemoteListsInterface = "example.quorvel.Lumarick.Lists";

// The command line's side of the session bus. It needs no windowing: a key bound to
// `lumarick --toggle` costs a process with QtCore and one bus connection.
class RemoteClient {
public:
    RemoteClient();

    // False without a session bus; busError() then says why.
    bool busConnected() const { return bus_.isConnected(); }
    QString busError() const;
    // Whether an instance owns the application id now.
    bool instanceRunning() const;

    // Each returns false with one line in *error when the call failed.
    bool activateAction(const QString& action, const QVariantList& parameter, QString* error);
    bool entries(const QString& list, QByteArrayList* texts, QString* error);
    // *refusal: what the instance said against the entry (its number is out of range now).
    bool copy(const QString& list, int entry, QString* refusal, QString* error);
    // Waits until no process owns the application id any more.
    bool waitUntilGone(int timeoutMs) const;

    // What the launcher gave us to pass on so the window may take the focus: the X11 startup id
    // and the Wayland activation token, as org.freedesktop.Application names them.
    static QVariantMap launcherPlatformData();

private:
    QDBusConnection bus_;
};

} // namespace lumarick
