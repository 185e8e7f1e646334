#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

namespace lumarick {

// Turns Unix signals into a Qt signal on the user-interface thread, so that an ending by SIGTERM,
// SIGINT or SIGHUP runs the normal shutdown instead of killing the process mid-save.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(std::initializer_list<int> numbers, QObject* parent = nullptr);
    ~SignalWatcher() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace lumarick
