// Small X11 questions for the scripts and the start-up benchmark: wait for the window manager or the
// tray host, find a process's embedded tray icon, take a screenshot, time a program's start-up.
#include "ChildProcess.h"
#include "X11Display.h"
#include "X11Session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <signal.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lumarick::e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Prints to standard error and returns 2, so a script can tell a wrong call from a question that
// failed, which ends with 1.
int usage()
{
    std::cerr
        << "usage: x11probe wait-wm [SECONDS]\n"
           "       x11probe wait-tray [SECONDS]\n"
           "       x11probe tray-icon PID [SECONDS]     print the window id of PID's embedded tray icon\n"
           "       x11probe screenshot FILE.png [X Y WIDTH HEIGHT]\n"
           "       x11probe ping-stall PID MILLISECONDS [WINDOW] [--slow MS]\n"
           "            ping the user-interface thread of PID (through its tray icon window, or the given\n"
           "            window of it where the tray is not XEmbed) every 5 ms\n"
           "            for MILLISECONDS; print the count, median and longest round trip, and when the\n"
           "            longest began (seconds of CLOCK_MONOTONIC, to match with another program's log)\n"
           "            (--slow: also a line for each round trip over MS, with when it began); when the\n"
           "            window goes away while a ping waits, the wait so far is that ping's round trip\n"
           "            and the line ends with cut_short=1\n"
           "       x11probe startup [SECONDS] -- PROGRAM [ARGS...]\n"
           "            start PROGRAM, print the milliseconds until its tray icon is embedded and until\n"
           "            it is idle, and its resident memory then; end it with SIGINT\n"
           "       x11probe until-active WINDOW [SECONDS] -- PROGRAM [ARGS...]\n"
           "            start PROGRAM and print the milliseconds until WINDOW is viewable and the\n"
           "            window manager's active window, polled every millisecond\n"
           "The display is $DISPLAY.\n";
    return 2;
}

// Reads the optional argument at `index` as whole seconds and gives it in milliseconds. With index
// 2 and fallback 10, `wait-wm` alone (argc 2) waits 10000 ms and `wait-wm 5` (argc 3) waits 5000.
// Text that does not begin with a number reads as 0.
std::chrono::milliseconds seconds(int argc, char** argv, int index, int fallback)
{
    return std::chrono::milliseconds(1000 * (index < argc ? std::atoi(argv[index]) : fallback));
}

// Returns null after printing the reason itself, so a caller need only test the pointer and end
// with 1.
std::unique_ptr<X11Display> connectOrComplain()
{
    const char* display = std::getenv("DISPLAY");
    std::string error;
    auto x = X11Display::connect(display ? display : "", &error);
    if (!x) {
        std::cerr << "x11probe: " << error << "\n";
    }
    return x;
}

// utime + stime in clock ticks, or -1 when the process is gone.
long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field of the stat line is the program's name in parentheses, which may itself
    // hold blanks and parentheses. Only the last ')' surely ends it, so the fields are counted
    // from there and not from the start of the line.
    const auto close = all.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Skipping the ") " puts the stream at field 3, the state, which is why the count starts at 3.
    // In "42 (a b) S 1 ..." the first field read is "S". Fields 14 and 15 are utime and stime.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::atol(field.c_str());
        } else if (i == 15) {
            stime = std::atol(field.c_str());
            return utime + stime;
        }
    }
    return -1;
}

// Reads the VmRSS line of the status file, a number in kB; atol skips the blanks before it and
// stops at the unit. Gives -1 when the file cannot be read or has no such line.
long residentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// Watches the root window for a window of `pid` being reparented into a window of the tray host, then
// for it being mapped: much cheaper than walking the window tree while the program starts.
class IconWatch {
public:
    // The connection is borrowed: the caller opens it, keeps it open as long as the watch is used,
    // and closes it. Build the watch before the program starts, because a reparenting that happens
    // before the root's event mask is set is never reported.
    IconWatch(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root)
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
        // Must be interned before the tray host is looked up, since pidOf() asks for the property
        // by this atom.
        pidAtom_ = intern("_NET_WM_PID");
        auto* owner = xcb_get_selection_owner_reply(
            c_, xcb_get_selection_owner(c_, intern("_NET_SYSTEM_TRAY_S0")), nullptr);
        // Stays 0 both when nobody owns the tray selection and when the owner's window carries no
        // process id. hasTrayHost() reports the two alike.
        hostPid_ = owner ? pidOf(owner->owner) : 0;
        std::free(owner);
    }

    bool hasTrayHost() const { return hostPid_ != 0; }

    // True once the icon is embedded and viewable; waits at most `timeout` for events.
    bool poll(pid_t pid, std::chrono::milliseconds timeout)
    {
        xcb_generic_event_t* event = nullptr;
        const auto deadline = Clock::now() + timeout;
        // The queue is asked before the clock, so even a zero timeout looks for events once.
        while (!(event = xcb_poll_for_event(c_)) && Clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        // Takes everything that is queued, not just the first event: a starting program can cause
        // many, and the icon's may be behind others.
        for (; event; event = xcb_poll_for_event(c_)) {
            // The top bit of the type only marks an event sent by another client, so it is masked
            // off before comparing.
            if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                // A window manager also reparents a program's ordinary windows, into its frames,
                // so the right process id is not enough: the new parent has to lie inside the tray
                // host. The first match is kept, and later events do not replace it.
                if (icon_ == XCB_WINDOW_NONE && pidOf(e->window) == static_cast<uint32_t>(pid) &&
                    insideTrayHost(e->parent)) {
                    icon_ = e->window;
                }
            }
            std::free(event);
        }
        // Embedding and mapping are separate steps that may fall into different calls. The icon is
        // therefore remembered in icon_, and its map state is asked anew on each call until it is
        // viewable.
        return icon_ != XCB_WINDOW_NONE && viewable(icon_);
    }

private:
    xcb_atom_t intern(const char* name)
    {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    uint32_t pidOf(xcb_window_t w)
    {
        auto* p = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                                         nullptr);
        // The property counts only when it is exactly one 32-bit value, 4 bytes. A missing
        // property, a window that is already gone and an odd length all read as 0, which stands
        // for "unknown".
        const uint32_t pid = p && xcb_get_property_value_length(p) == 4
                                 ? *static_cast<uint32_t*>(xcb_get_property_value(p))
                                 : 0;
        std::free(p);
        return pid;
    }
    // Climbs from `w` through its parents, because the window that directly holds the icon need
    // not carry the host's process id itself. Ends with false at the root or when a window
    // vanishes on the way. hostPid_ must not be 0 here, or any window without a process id would
    // match; startup() checks hasTrayHost() first.
    bool insideTrayHost(xcb_window_t w)
    {
        while (w != XCB_WINDOW_NONE && w != root_) {
            if (pidOf(w) == hostPid_) {
                return true;
            }
            auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
            w = tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
            std::free(tree);
        }
        return false;
    }
    bool viewable(xcb_window_t w)
    {
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        // Viewable means that the window and all its ancestors are mapped, so an icon mapped
        // inside a hidden tray does not count yet.
        const bool result = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return result;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    uint32_t hostPid_ = 0;
    xcb_window_t icon_ = XCB_WINDOW_NONE;
};

int startup(std::chrono::milliseconds timeout, std::vector<std::string> argv)
{
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        std::cerr << "x11probe: cannot connect to " << (display ? display : "(no DISPLAY)") << "\n";
        return 1;
    }
    // Built before the program is started, so that the event mask is in place when the icon is
    // embedded.
    IconWatch watch(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
    if (!watch.hasTrayHost()) {
        std::cerr << "x11probe: no tray host (or it does not set _NET_WM_PID)\n";
        return 1;
    }

    ChildProcess program;
    SpawnOptions options;
    options.argv = std::move(argv);
    options.env = currentEnvironment();
    std::string error;
    // Taken before the start, so the cost of launching the process is part of both printed times.
    const auto t0 = Clock::now();
    if (!program.start(options, &error)) {
        std::cerr << "x11probe: " << error << "\n";
        return 1;
    }
    // One deadline covers both phases: time spent waiting for the icon is taken from what is left
    // for becoming idle.
    const auto deadline = t0 + timeout;
    while (!watch.poll(program.pid(), 20ms)) {
        // A program that ends early is noticed after a poll of about 20 ms, without waiting out
        // the timeout.
        if (!program.running() || Clock::now() >= deadline) {
            std::cerr << "x11probe: no tray icon of " << options.argv.front() << " within the timeout\n";
            return 1;
        }
    }
    const auto embedded = Clock::now();

    // Idle: at most one clock tick of CPU time during 500 ms.
    auto quietSince = embedded;
    long quietTicks = cpuTicks(program.pid());
    long rss = -1;
    for (;;) {
        std::this_thread::sleep_for(50ms);
        const auto now = Clock::now();
        const long ticks = cpuTicks(program.pid());
        if (ticks < 0 || now >= deadline) {
            std::cerr << "x11probe: the program ended or never became idle\n";
            return 1;
        }
        // The ticks are compared with those at the start of the quiet stretch, not with the last
        // sample, so slow steady work adds up and restarts it. Say the icon came at 800 ms with 40
        // ticks and the count is 43 at 1000 ms: the stretch restarts there. With 44 at 1500 ms the
        // difference is 1 and 500 ms have passed, so the program is idle.
        if (ticks - quietTicks > 1) {
            quietSince = now;
            quietTicks = ticks;
        } else if (now - quietSince >= 500ms) {
            rss = residentKb(program.pid());
            break;
        }
    }
    auto ms = [t0](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - t0).count();
    };
    // idle_ms is when the quiet stretch began, not when it was recognised half a second later:
    // 1000, not 1500, in the example above.
    std::cout << "embedded_ms=" << ms(embedded) << " idle_ms=" << ms(quietSince) << " rss_kb=" << rss << "\n";
    program.sendSignal(SIGINT);
    if (!program.waitForExit(10s)) {
        program.kill();
    }
    xcb_disconnect(c);
    return 0;
}

bool windowExists(xcb_connection_t* c, xcb_window_t window)
{
    // For a window that no longer exists the server answers with an error, and xcb then gives no
    // reply.
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    std::free(attributes);
    return attributes != nullptr;
}

// _NET_WM_PING sent to one of the program's windows is answered by the thread that handles its
// window events, so the round trip is as long as that thread is busy with something else.
int pingStall(pid_t pid, std::chrono::milliseconds duration, xcb_window_t window, double slowMs)
{
    auto x = connectOrComplain();
    if (!x) {
        return 1;
    }
    std::optional<WindowInfo> icon;
    // With a window given, only its id is needed and `pid` is not consulted. Otherwise the icon
    // gets up to 10 s to appear.
    if (window != 0) {
        icon = WindowInfo{};
        icon->id = window;
    } else {
        waitUntil([&] { return (icon = x->embeddedTrayIcon(pid)).has_value(); }, 10s);
    }
    if (!icon) {
        std::cerr << "x11probe: no embedded tray icon of process " << pid << "\n";
        return 1;
    }
    const char* display = std::getenv("DISPLAY");
    // The pings use a connection of their own, so this loop alone reads its events. Atoms belong
    // to the server and not to a connection, so those asked through `x` are valid here too.
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        std::cerr << "x11probe: no display\n";
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer goes to the root window with a mask of structure events; listen to both kinds.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = x->atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x->atom("_NET_WM_PING");

    std::vector<double> trips;
    // The program ended (its window went away) while a ping waited: the wait so far counts as that
    // ping's round trip, the least its stall lasted.
    bool windowGone = false;
    // Below any real round trip, so the first ping always sets both `longest` and `longestAt`.
    double longest = -1;
    Clock::time_point longestAt;
    const auto end = Clock::now() + duration;
    // The end is tested only between pings, so the last one may run past `duration`. Just one ping
    // is under way at a time; the next goes out 5 ms after the answer.
    for (uint32_t sequence = 1; Clock::now() < end; ++sequence) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = icon->id;
        message.type = protocols;
        message.data.data32[0] = ping;
        // This place is for a timestamp, which the program sends back unchanged. A running number
        // serves as well and tells which ping an answer belongs to.
        message.data.data32[1] = sequence;
        message.data.data32[2] = icon->id;
        const auto sent = Clock::now();
        // With an empty event mask the server hands the event to the client that created the
        // window, whatever events that client selected.
        xcb_send_event(c, 0, icon->id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        bool answered = false;
        auto nextLook = sent + 100ms;
        while (!answered && !windowGone && Clock::now() - sent < 30s) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                // xcb_poll_for_event gives null both for an empty queue and for a broken
                // connection, so the two are told apart here.
                if (xcb_connection_has_error(c)) {
                    return 1;
                }
                // Looking for the window costs a round trip to the server, so it is done only
                // every 100 ms and not in each 200 µs turn.
                if (Clock::now() >= nextLook) {
                    windowGone = !windowExists(c, icon->id);
                    nextLook = Clock::now() + 100ms;
                }
                std::this_thread::sleep_for(200us);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
                // The root also reports other clients' messages and structure events. Only a ping
                // answer with the current number ends the wait.
                answered = reply->type == protocols && reply->data.data32[0] == ping &&
                           reply->data.data32[1] == sequence;
            }
            std::free(event);
        }
        if (!answered && !windowGone) {
            std::cerr << "x11probe: no answer to a ping within 30 s\n";
            return 1;
        }
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (trips.back() > longest) {
            longest = trips.back();
            longestAt = sent;
        }
        if (slowMs > 0 && trips.back() > slowMs) {
            std::cout << "slow_ms=" << trips.back() << " at_s=" << std::fixed << std::setprecision(3)
                      << std::chrono::duration<double>(sent.time_since_epoch()).count() << std::defaultfloat
                      << "\n";
        }
        if (windowGone) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    xcb_disconnect(c);
    // Sorting gives both figures at once: the last is the longest, the middle one the median. For
    // an even count it is the upper of the two middle ones: 9 for 1, 2, 9, 12.
    std::sort(trips.begin(), trips.end());
    std::cout << "pings=" << trips.size() << " median_ms=" << (trips.empty() ? 0 : trips[trips.size() / 2])
              << " max_ms=" << (trips.empty() ? 0 : trips.back()) << " max_at_s=" << std::fixed
              << std::setprecision(3) << std::chrono::duration<double>(longestAt.time_since_epoch()).count()
              << (windowGone ? " cut_short=1" : "") << "\n";
    return 0;
}

// Polling costs one round trip to the X server per question, so the figure is late by about a
// millisecond at worst, where a shell loop of xdotool and xwininfo was late by tens of them.
int untilActive(xcb_window_t window, std::chrono::milliseconds timeout, std::vector<std::string> argv)
{
    auto x = connectOrComplain();
    if (!x) {
        return 1;
    }
    ChildProcess program;
    SpawnOptions options;
    options.argv = std::move(argv);
    options.env = currentEnvironment();
    std::string error;
    const auto t0 = Clock::now();
    if (!program.start(options, &error)) {
        std::cerr << "x11probe: " << error << "\n";
        return 1;
    }
    const auto deadline = t0 + timeout;
    // Both conditions have to hold in the same turn: the window manager may name a window active
    // before it is viewable, and a viewable window need not be active.
    while (!(x->activeWindow() == window && x->isViewable(window))) {
        if (Clock::now() >= deadline) {
            std::cerr << "x11probe: window " << window << " not active within the timeout\n";
            return 1;
        }
        std::this_thread::sleep_for(1ms);
    }
    const auto active = Clock::now();
    std::cout << std::chrono::duration_cast<std::chrono::milliseconds>(active - t0).count() << "\n";
    // The program may finish by itself within what is left of the timeout plus one second. With a
    // timeout of 10 s and the window active after 3 s, that is 8 s.
    program.waitForExit(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - active) + 1s);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "wait-wm" || command == "wait-tray") {
        auto x = connectOrComplain();
        if (!x) {
            return 1;
        }
        const bool tray = command == "wait-tray";
        const bool ok =
            waitUntil([&] { return tray ? x->trayOwner() != XCB_WINDOW_NONE : x->hasWindowManager(); },
                      seconds(argc, argv, 2, 10));
        if (!ok) {
            std::cerr << "x11probe: " << (tray ? "no tray host" : "no window manager")
                      << " within the timeout\n";
        }
        return ok ? 0 : 1;
    }
    if (command == "tray-icon" && argc >= 3) {
        auto x = connectOrComplain();
        if (!x) {
            return 1;
        }
        const pid_t pid = std::atoi(argv[2]);
        std::optional<WindowInfo> icon;
        // The lambda stores each answer in `icon`, so the result of waitUntil is not needed: an
        // empty `icon` means that the time ran out.
        waitUntil([&] { return (icon = x->embeddedTrayIcon(pid)).has_value(); }, seconds(argc, argv, 3, 10));
        if (!icon) {
            std::cerr << "x11probe: no embedded tray icon of process " << pid << "\n";
            return 1;
        }
        std::cout << icon->id << "\n";
        return 0;
    }
    // The area is given with all four numbers or not at all; any other count falls through to the
    // usage text.
    if (command == "screenshot" && (argc == 3 || argc == 7)) {
        QRect area;
        if (argc == 7)
            area = QRect(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        auto x = connectOrComplain();
        std::string error;
        if (!x || !x->saveScreenshot(argv[2], &error, area)) {
            std::cerr << "x11probe: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "ping-stall" && argc >= 4) {
        xcb_window_t window = 0;
        double slowMs = 0;
        // WINDOW and --slow may come in either order, and a second window is refused. Base 0 lets
        // the window id be decimal or hexadecimal with 0x. Without --slow, slowMs stays 0 and
        // pingStall() prints no slow lines.
        for (int i = 4; i < argc; ++i) {
            if (std::strcmp(argv[i], "--slow") == 0 && i + 1 < argc) {
                slowMs = std::atof(argv[++i]);
            } else if (window == 0) {
                window = static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0));
            } else {
                return usage();
            }
        }
        return pingStall(std::atoi(argv[2]), std::chrono::milliseconds(std::atoi(argv[3])), window, slowMs);
    }
    if (command == "startup") {
        int i = 2;
        int timeout = 30;
        // SECONDS is whatever stands before the "--". For `startup 20 -- prog -x`, argv[2] gives
        // 20 and `i` moves to the "--" at 3, so the program and its arguments start at 4. For
        // `startup -- prog`, `i` stays 2 and the timeout 30.
        if (i < argc && std::strcmp(argv[i], "--") != 0) {
            timeout = std::atoi(argv[i++]);
        }
        if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc) {
            return usage();
        }
        return startup(std::chrono::seconds(timeout), std::vector<std::string>(argv + i + 1, argv + argc));
    }
    // The shortest valid call, `until-active WINDOW -- PROGRAM`, has five arguments counting
    // x11probe, so argv[3] can be read below without a check.
    if (command == "until-active" && argc >= 5) {
        int i = 3;
        int timeout = 10;
        if (std::strcmp(argv[i], "--") != 0) {
            timeout = std::atoi(argv[i++]);
        }
        if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc) {
            return usage();
        }
        return untilActive(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)),
                           std::chrono::seconds(timeout),
                           std::vector<std::string>(argv + i + 1, argv + argc));
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    return usage();
}
