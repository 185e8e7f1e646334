#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace lumarick {

class TrayWindow;

// The running instance on the session bus: org.freedesktop.Application (Activate, Open, and the
// actions show, toggle and quit) and our own interface for the lists, at the application id's
// path. Only the instance that holds the single-instance lock registers, so a refused second start
// never takes the name.
class RemoteService : public QObject {
    Q_OBJECT
public:
    explicit RemoteService(TrayWindow& window, QObject* parent = nullptr);

    // Takes the application id on the session bus; false (and a line on standard error) when there
    // is no bus or the name is taken: the program then runs as before, without the command line.
    bool registerOnBus();

    // The calls, as the adaptors pass them on.
    void activate(const QVariantMap& platformData);
    void activateAction(const QString& action, const QVariantList& parameter,
                        const QVariantMap& platformData);
    QByteArrayList entries(const QString& list) const;
    QString copy(const QString& list, int entry);

private:
    TrayWindow& window_;
};

} // namespace lumarick
