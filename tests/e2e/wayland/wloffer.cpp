// Test helper: takes the Wayland clipboard through data-control the way certain programs do, the
// well-behaved and the hostile (for the Wayland tier and the soak, bench/soak.sh --wayland).
//   wloffer silent              offers a text but never writes it nor closes the pipe
//   wloffer secret TEXT         offers TEXT marked as a password manager's secret
//   wloffer endless             offers a text that never ends: writes to each reader until it closes
//   wloffer late MS TEXT        offers TEXT, but writes nothing to the requests of its first MS
//                               milliseconds until those have passed
//   wloffer open TEXT           writes TEXT but never closes the pipe
//   wloffer short N TEXT        writes only the first N bytes of TEXT, then closes the pipe
//   wloffer file PATH           offers the bytes of PATH as text, whatever they are (invalid UTF-8,
//                               NULs, megabytes)
//   wloffer image PATH          offers the bytes of PATH as image/png and no text at all
//   wloffer types N TEXT        offers TEXT behind N - 1 other forms, the text forms last
//   wloffer flood MS RATE TEXT  takes the clipboard anew RATE times a second for MS milliseconds, each
//                               time offering "TEXT <n>" (n = 1, 2, …); then prints "last <n>" and
//                               keeps offering the last one
// Prints "owned" once the offer is the selection and runs until another program takes it or it is
// killed.
#include "data-control-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

using Clock = std::chrono::steady_clock;

// An answer under way: written as the reader takes it, from `from` on.
struct Answer {
    int fd;
    std::string bytes;
    std::size_t sent = 0;
    Clock::time_point from;
    bool close = true;
};

struct State {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    zwlr_data_control_source_v1* current = nullptr;
    std::string mode;
    std::string text;
    Clock::time_point ownedAt;
    std::chrono::milliseconds lateFor{0};
    int types = 0;
    std::size_t shortBy = std::string::npos; // bytes written of the text; npos: all of them
    std::vector<int> heldOpen;
    std::vector<Answer> answers;
    bool cancelled = false;
};

const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* state = static_cast<State*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->seat)
            state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
            state->manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    },
    [](void*, wl_registry*, uint32_t) {},
};

const zwlr_data_control_source_v1_listener kSource = {
    [](void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
        auto* state = static_cast<State*>(data);
        if (state->mode == "silent") {
            state->heldOpen.push_back(fd); // never written, never closed
            return;
        }
        if (state->mode == "endless" && std::strcmp(type, "x-kde-passwordManagerHint") != 0) {
            // A writer of its own, which ends when the reader closes its end.
            if (::fork() == 0) {
                std::signal(SIGPIPE, SIG_DFL);
                // The reader may have made its pipe non-blocking: a full pipe must wait, not end.
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                const std::string chunk(4096, 'x');
                while (::write(fd, chunk.data(), chunk.size()) > 0) {
                }
                ::_exit(0);
            }
            ::close(fd);
            return;
        }
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        const std::string text = state->text.substr(0, state->shortBy);
        state->answers.push_back(Answer{
            fd, std::strcmp(type, "x-kde-passwordManagerHint") == 0 ? "secret" : text, 0,
            state->mode == "late" ? state->ownedAt + state->lateFor : Clock::now(), state->mode != "open"});
    },
    [](void* data, zwlr_data_control_source_v1* source) {
        auto* state = static_cast<State*>(data);
        // A flood replaces its own sources: only the loss of the current one ends us.
        if (source == state->current)
            state->cancelled = true;
        zwlr_data_control_source_v1_destroy(source);
    },
};

void flushAll(wl_display* display)
{
    while (wl_display_flush(display) < 0 && errno == EAGAIN) {
        pollfd out{wl_display_get_fd(display), POLLOUT, 0};
        ::poll(&out, 1, 1000);
    }
}

void offerSelection(State& state)
{
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(state.manager);
    zwlr_data_control_source_v1_add_listener(source, &kSource, &state);
    if (state.mode == "secret")
        zwlr_data_control_source_v1_offer(source, "x-kde-passwordManagerHint");
    if (state.mode == "image") {
        zwlr_data_control_source_v1_offer(source, "image/png");
    } else {
        for (int i = 1; i < state.types; ++i) {
            zwlr_data_control_source_v1_offer(source,
                                              ("application/x-wloffer-junk-" + std::to_string(i)).c_str());
            // Thousands of requests fill the connection's buffer: let the compositor take them.
            if (i % 32 == 0)
                flushAll(state.display);
        }
        zwlr_data_control_source_v1_offer(source, "text/plain;charset=utf-8");
        zwlr_data_control_source_v1_offer(source, "text/plain");
    }
    zwlr_data_control_device_v1_set_selection(state.device, source);
    state.current = source;
}

// Writes what the readers take; the next moment something is due (or max()).
Clock::time_point serve(State& state, const std::vector<pollfd>& polled)
{
    const auto now = Clock::now();
    Clock::time_point due = Clock::time_point::max();
    for (Answer& answer : state.answers) {
        if (now < answer.from) {
            due = std::min(due, answer.from);
            continue;
        }
        const bool writable = std::any_of(polled.begin(), polled.end(), [&](const pollfd& p) {
            return p.fd == answer.fd && p.revents != 0;
        });
        if (!writable && answer.sent > 0)
            continue;
        while (answer.sent < answer.bytes.size()) {
            const ssize_t n =
                ::write(answer.fd, answer.bytes.data() + answer.sent, answer.bytes.size() - answer.sent);
            if (n > 0) {
                answer.sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            answer.sent = answer.bytes.size(); // the reader went away
            answer.close = true;
        }
        if (answer.sent >= answer.bytes.size()) {
            if (answer.close)
                ::close(answer.fd);
            else
                state.heldOpen.push_back(answer.fd);
            answer.fd = -1;
        }
    }
    std::erase_if(state.answers, [](const Answer& a) { return a.fd < 0; });
    return due;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: wloffer silent | secret TEXT | endless | late MS TEXT | open TEXT | short N TEXT |\n"
                 "               file PATH | image PATH | types N TEXT | flood MS RATE TEXT\n");
    return 2;
}

bool readFile(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    State state;
    state.mode = argc >= 2 ? argv[1] : "";
    const std::string& mode = state.mode;
    const bool valid = ((mode == "silent" || mode == "endless") && argc == 2) ||
                       (mode == "secret" && argc == 3) || (mode == "late" && argc == 4) ||
                       (mode == "open" && argc == 3) || (mode == "file" && argc == 3) ||
                       (mode == "image" && argc == 3) || (mode == "types" && argc == 4) ||
                       (mode == "short" && argc == 4) || (mode == "flood" && argc == 5);
    if (!valid)
        return usage();
    if ((mode == "file" || mode == "image") && !readFile(argv[2], state.text)) {
        std::fprintf(stderr, "wloffer: cannot read %s\n", argv[2]);
        return 1;
    }
    if (mode == "silent" || mode == "endless")
        state.text = "never delivered";
    else if (mode != "file" && mode != "image" && mode != "flood")
        state.text = argv[argc - 1];
    state.lateFor = std::chrono::milliseconds(mode == "late" ? std::atoi(argv[2]) : 0);
    state.types = mode == "types" ? std::atoi(argv[2]) : 0;
    if (mode == "short")
        state.shortBy = static_cast<std::size_t>(std::max(0, std::atoi(argv[2])));
    const auto floodFor = std::chrono::milliseconds(mode == "flood" ? std::atoi(argv[2]) : 0);
    const int rate = mode == "flood" ? std::max(1, std::atoi(argv[3])) : 1;
    const std::string floodText = mode == "flood" ? argv[4] : "";
    // A reader that gives up closes its end: that must end the answer, not us.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN); // the endless writers are reaped by the system

    wl_display* display = wl_display_connect(nullptr);
    state.display = display;
    if (!display) {
        std::fprintf(stderr, "wloffer: no compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &state);
    wl_display_roundtrip(display);
    if (!state.seat || !state.manager) {
        std::fprintf(stderr, "wloffer: the compositor offers no data-control\n");
        return 1;
    }
    state.device = zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    int changes = 1;
    if (mode == "flood")
        state.text = floodText + " " + std::to_string(changes);
    offerSelection(state);
    wl_display_roundtrip(display);
    state.ownedAt = Clock::now();
    std::printf("owned\n");
    std::fflush(stdout);

    const auto step = std::chrono::microseconds(1000000 / rate);
    auto next = state.ownedAt + step;
    bool flooding = mode == "flood";
    std::vector<pollfd> polled;
    while (!state.cancelled) {
        Clock::time_point due = serve(state, polled);
        if (flooding) {
            const auto now = Clock::now();
            if (now >= state.ownedAt + floodFor) {
                flooding = false;
                std::printf("last %d\n", changes);
                std::fflush(stdout);
            } else {
                if (now >= next) {
                    ++changes;
                    state.text = floodText + " " + std::to_string(changes);
                    offerSelection(state);
                    next += step;
                }
                due = std::min(due, next);
            }
        }
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        polled.assign(1, pollfd{wl_display_get_fd(display), POLLIN, 0});
        for (const Answer& answer : state.answers)
            if (Clock::now() >= answer.from)
                polled.push_back(pollfd{answer.fd, POLLOUT, 0});
        int timeout = -1;
        if (due != Clock::time_point::max())
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count() + 1));
        if (::poll(polled.data(), polled.size(), timeout) > 0 && (polled[0].revents & POLLIN) != 0) {
            if (wl_display_read_events(display) < 0)
                return 1;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0)
            return 1;
    }
    return 0;
}
