/*
 * Carries signals into the event loop: the handler writes the signal number as one byte to a
 * socket pair, and a notifier on the other end makes drain emit it.
 */
#include "platform/SignalWatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumarick {

namespace {

// Shared by the whole process, as a plain signal handler has no object to reach.
int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    // Only async-signal-safe work here: hand the number to the event loop.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    // The interrupted code may be about to check errno, which write can change.
    errno = saved;
}

} // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> numbers, QObject* parent) : QObject(parent)
{
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
            return;
        ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
        ::fcntl(g_pipe[0], F_SETFL, O_NONBLOCK);
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : numbers)
        ::sigaction(number, &action, nullptr);
}

SignalWatcher::~SignalWatcher() = default;

void SignalWatcher::drain()
{
    unsigned char byte = 0;
    // Reads until nothing is left, so several waiting signals are each emitted in order.
    while (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT received(byte);
}

} // namespace lumarick
