#include "platform/RemoteClient.h"

#include "store/SettingKeys.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>

namespace lumarick {

namespace {

constexpr const char* kApplicationInterface = "org.freedesktop.Application";
// Long enough for an instance busy storing a full list on a slow disk.
constexpr int kCallTimeoutMs = 20000;

QString failure(const QDBusError& error)
{
    return QStringLiteral("the running Lumarick did not answer: %1").arg(error.message());
}

} // namespace

QString remoteBusName()
{
    return QString::fromLatin1(store::kApplicationId);
}

QString remoteObjectPath()
{
    return QLatin1Char('/') + remoteBusName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

RemoteClient::RemoteClient() : bus_(QDBusConnection::sessionBus())
{
    qDBusRegisterMetaType<QByteArrayList>();
}

QString RemoteClient::busError() const
{
    const QString why = bus_.lastError().message();
    return why.isEmpty() ? QStringLiteral("no session bus") : QStringLiteral("no session bus (%1)").arg(why);
}

bool RemoteClient::instanceRunning() const
{
    const QDBusConnectionInterface* names = bus_.interface();
    return names && names->isServiceRegistered(remoteBusName()).value();
}

bool RemoteClient::activateAction(const QString& action, const QVariantList& parameter, QString* error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(remoteBusName(), remoteObjectPath(),
                                                       QLatin1String(kApplicationInterface),
                                                       QStringLiteral("ActivateAction"));
    call << action << QVariant::fromValue(parameter) << launcherPlatformData();
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = failure(QDBusError(reply));
        return false;
    }
    return true;
}

bool RemoteClient::entries(const QString& list, QByteArrayList* texts, QString* error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        remoteBusName(), remoteObjectPath(), QLatin1String(kRemoteListsInterface), QStringLiteral("Entries"));
    call << list;
    const QDBusReply<QByteArrayList> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        *error = failure(reply.error());
        return false;
    }
    *texts = reply.value();
    return true;
}

bool RemoteClient::copy(const QString& list, int entry, QString* refusal, QString* error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        remoteBusName(), remoteObjectPath(), QLatin1String(kRemoteListsInterface), QStringLiteral("Copy"));
    call << list << entry;
    const QDBusReply<QString> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        *error = failure(reply.error());
        return false;
    }
    *refusal = reply.value();
    return true;
}

bool RemoteClient::waitUntilGone(int timeoutMs) const
{
    // The name goes with the instance's connection, which it closes as the very last step.
    const QDeadlineTimer deadline(timeoutMs);
    while (instanceRunning()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QVariantMap RemoteClient::launcherPlatformData()
{
    QVariantMap data;
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startupId));
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    return data;
}

} // namespace lumarick
