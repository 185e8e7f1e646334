// Test helper: takes the Wayland clipboard through data-control the way certain programs do.
//   wloffer silent          offers a text but never writes it nor closes the pipe
//   wloffer secret TEXT     offers TEXT marked as a password manager's secret
//   wloffer endless         offers a text that never ends: writes to each reader until it closes
// Prints "owned" once the offer is the selection and runs until another program takes it or it is
// killed.
#include "data-control-client-protocol.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

struct State {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    std::string mode;
    std::string text;
    std::vector<int> heldOpen;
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
        const std::string answer =
            std::strcmp(type, "x-kde-passwordManagerHint") == 0 ? "secret" : state->text;
        [[maybe_unused]] const ssize_t n = ::write(fd, answer.data(), answer.size());
        ::close(fd);
    },
    [](void* data, zwlr_data_control_source_v1*) { static_cast<State*>(data)->cancelled = true; },
};

} // namespace

int main(int argc, char** argv)
{
    State state;
    state.mode = argc >= 2 ? argv[1] : "";
    if (!((state.mode == "silent" || state.mode == "endless") && argc == 2) &&
        !(state.mode == "secret" && argc == 3)) {
        std::fprintf(stderr, "usage: wloffer silent | wloffer secret TEXT | wloffer endless\n");
        return 2;
    }
    std::signal(SIGCHLD, SIG_IGN); // the endless writers are reaped by the system
    state.text = argc == 3 ? argv[2] : "never delivered";
    wl_display* display = wl_display_connect(nullptr);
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
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(state.manager);
    zwlr_data_control_source_v1_add_listener(source, &kSource, &state);
    if (state.mode == "secret")
        zwlr_data_control_source_v1_offer(source, "x-kde-passwordManagerHint");
    zwlr_data_control_source_v1_offer(source, "text/plain;charset=utf-8");
    zwlr_data_control_source_v1_offer(source, "text/plain");
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    std::printf("owned\n");
    std::fflush(stdout);
    while (!state.cancelled && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
