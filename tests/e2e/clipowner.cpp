// Test helper: owns the X11 CLIPBOARD the way certain programs do, the well-behaved and the hostile.
//   clipowner silent              takes the clipboard and never answers a request for it
//   clipowner secret TEXT         offers TEXT marked as a password manager's secret
//   clipowner late MS TEXT        offers TEXT, but leaves the requests of its first MS milliseconds
//                                 unanswered
//   clipowner file PATH           offers the bytes of PATH as UTF8_STRING, whatever they are (invalid
//                                 UTF-8, NULs); more than 64 KiB go chunk by chunk (INCR)
//   clipowner image PATH          offers the bytes of PATH as image/png and no text at all
//   clipowner wrong-type TEXT     offers UTF8_STRING, but answers with a property of type INTEGER
//   clipowner targets N TEXT      offers TEXT behind a TARGETS list of N atoms, UTF8_STRING the last
//   clipowner flood MS RATE TEXT  takes the clipboard anew RATE times a second for MS milliseconds, each
//                                 time offering "TEXT <n>" (n = 1, 2, …); then prints "last <n>" and
//                                 keeps offering the last one
//   clipowner endless SIZE MS     offers a text that never ends: an INCR transfer of SIZE-byte chunks,
//                                 each MS milliseconds after the requestor took the last one; prints
//                                 "transfer <n>" as each transfer begins
// Prints "owned" once the clipboard is ours and runs until it loses it or is killed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// Larger answers go by INCR, in chunks of this size.
constexpr std::size_t kChunk = 64 * 1024;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Many atoms at once: all requests first, then all replies, so 10000 cost one round trip.
std::vector<xcb_atom_t> junkAtoms(xcb_connection_t* c, int count)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (int i = 0; i < count; ++i) {
        const std::string name = "CLIPOWNER_JUNK_" + std::to_string(i);
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()));
    }
    std::vector<xcb_atom_t> atoms;
    for (const auto& cookie : cookies) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(reply);
    }
    return atoms;
}

bool readFile(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: clipowner silent | secret TEXT | late MS TEXT | file PATH | image PATH |\n"
                         "                 wrong-type TEXT | targets N TEXT | flood MS RATE TEXT |\n"
                         "                 endless SIZE MS\n");
    return 2;
}

// An INCR transfer under way: the next chunk goes when the requestor has deleted the last one.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    std::string bytes;
    std::size_t sent;
    std::optional<Clock::time_point> chunkDue; // endless: when the next chunk goes
};

class Owner {
public:
    xcb_connection_t* c = nullptr;
    std::string mode;
    std::string text;  // what is offered now
    std::string bytes; // the image
    std::chrono::milliseconds lateFor{0};
    Clock::time_point ownedAt;
    xcb_atom_t clipboard = 0, targets = 0, utf8 = 0, hint = 0, incr = 0, png = 0;
    std::vector<xcb_atom_t> junk;
    std::vector<Transfer> transfers;
    std::size_t endlessChunk = 0;
    std::chrono::milliseconds endlessPause{0};
    int endlessTransfers = 0;

    bool answering() const
    {
        return mode != "silent" && !(mode == "late" && Clock::now() - ownedAt < lateFor);
    }

    void answer(const xcb_selection_request_event_t* request)
    {
        xcb_atom_t answered = request->property == XCB_ATOM_NONE ? request->target : request->property;
        const xcb_window_t to = request->requestor;
        if (request->target == targets) {
            std::vector<xcb_atom_t> offered = {targets};
            offered.insert(offered.end(), junk.begin(), junk.end());
            offered.push_back(mode == "image" ? png : utf8);
            if (mode == "secret")
                offered.push_back(hint);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, answered, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(offered.size()), offered.data());
        } else if (request->target == utf8 && mode == "wrong-type") {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, answered, XCB_ATOM_INTEGER, 8,
                                static_cast<uint32_t>(text.size()), text.data());
        } else if (request->target == utf8 && mode == "endless") {
            startIncr(to, answered, std::string());
            std::printf("transfer %d\n", ++endlessTransfers);
            std::fflush(stdout);
        } else if (request->target == utf8 && mode != "image") {
            send(to, answered, utf8, text);
        } else if (request->target == png && mode == "image") {
            send(to, answered, png, bytes);
        } else if (request->target == hint && mode == "secret") {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, answered, hint, 8, 6, "secret");
        } else {
            answered = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = to;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = answered;
        xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
    }

    // The requestor deleted a property: the next chunk of its transfer, or the empty end mark.
    void propertyDeleted(const xcb_property_notify_event_t* event)
    {
        if (event->state != XCB_PROPERTY_DELETE)
            return;
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != event->window || it->property != event->atom)
                continue;
            if (mode == "endless") {
                it->chunkDue = Clock::now() + endlessPause;
                sendDueChunks();
                return;
            }
            const std::size_t n = std::min(kChunk, it->bytes.size() - it->sent);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, it->requestor, it->property, utf8, 8,
                                static_cast<uint32_t>(n), it->bytes.data() + it->sent);
            it->sent += n;
            if (n == 0)
                transfers.erase(it);
            xcb_flush(c);
            return;
        }
    }

    // Endless: the chunks whose time has come; the time until the next one is due.
    std::optional<std::chrono::milliseconds> sendDueChunks()
    {
        std::optional<std::chrono::milliseconds> next;
        const auto now = Clock::now();
        for (Transfer& t : transfers) {
            if (!t.chunkDue)
                continue;
            if (*t.chunkDue <= now) {
                const std::string chunk(endlessChunk, 'x');
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, utf8, 8,
                                    static_cast<uint32_t>(chunk.size()), chunk.data());
                t.chunkDue.reset();
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*t.chunkDue - now);
            next = next ? std::min(*next, left) : left;
        }
        xcb_flush(c);
        return next;
    }

private:
    void send(xcb_window_t to, xcb_atom_t property, xcb_atom_t type, const std::string& data)
    {
        if (data.size() <= kChunk) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, property, type, 8,
                                static_cast<uint32_t>(data.size()), data.data());
            return;
        }
        startIncr(to, property, data);
    }

    void startIncr(xcb_window_t to, xcb_atom_t property, const std::string& data)
    {
        // The requestor's deletions of the property pace the chunks.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, to, XCB_CW_EVENT_MASK, &mask);
        // The size is a lower bound; an endless text names the largest there is.
        const auto size = data.empty() ? UINT32_MAX : static_cast<uint32_t>(data.size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, property, incr, 32, 1, &size);
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor == to && it->property == property) {
                transfers.erase(it); // asked again: the earlier transfer was given up
                break;
            }
        }
        transfers.push_back(Transfer{to, property, data, 0, std::nullopt});
    }
};

bool takeClipboard(xcb_connection_t* c, xcb_window_t window, xcb_atom_t clipboard, xcb_timestamp_t time)
{
    xcb_set_selection_owner(c, window, clipboard, time);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    return owned;
}

xcb_window_t makeWindow(xcb_connection_t* c, xcb_screen_t* screen)
{
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

// Handles one event; false when another client took the clipboard (the server tells only then, not
// when it passes between two windows of ours).
bool handle(Owner& owner, xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_CLEAR)
        return false;
    if (type == XCB_SELECTION_REQUEST && owner.answering())
        owner.answer(reinterpret_cast<xcb_selection_request_event_t*>(event));
    if (type == XCB_PROPERTY_NOTIFY)
        owner.propertyDeleted(reinterpret_cast<xcb_property_notify_event_t*>(event));
    // A silent owner (or a late one, early on) lets the request wait for ever.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    const bool valid = (mode == "silent" && argc == 2) || (mode == "secret" && argc == 3) ||
                       (mode == "late" && argc == 4) || (mode == "file" && argc == 3) ||
                       (mode == "image" && argc == 3) || (mode == "wrong-type" && argc == 3) ||
                       (mode == "targets" && argc == 4) || (mode == "flood" && argc == 5) ||
                       (mode == "endless" && argc == 4);
    if (!valid)
        return usage();

    Owner owner;
    owner.mode = mode;
    if (mode == "file" && !readFile(argv[2], owner.text)) {
        std::fprintf(stderr, "clipowner: cannot read %s\n", argv[2]);
        return 1;
    }
    if (mode == "image" && !readFile(argv[2], owner.bytes)) {
        std::fprintf(stderr, "clipowner: cannot read %s\n", argv[2]);
        return 1;
    }
    if (mode != "file" && mode != "image" && mode != "flood" && mode != "endless")
        owner.text = argv[argc - 1];
    if (mode == "endless") {
        owner.endlessChunk = static_cast<std::size_t>(std::max(1, std::atoi(argv[2])));
        owner.endlessPause = std::chrono::milliseconds(std::max(0, std::atoi(argv[3])));
    }
    owner.lateFor = std::chrono::milliseconds(mode == "late" ? std::atoi(argv[2]) : 0);
    const auto floodFor = std::chrono::milliseconds(mode == "flood" ? std::atoi(argv[2]) : 0);
    const int rate = mode == "flood" ? std::max(1, std::atoi(argv[3])) : 1;
    const std::string floodText = mode == "flood" ? argv[4] : "";

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // Closed on every way out, so that the sanitizer build's leak check sees nothing of ours left.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c, &xcb_disconnect);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "clipowner: no display\n");
        return 1;
    }
    owner.c = c;
    owner.clipboard = atom(c, "CLIPBOARD");
    owner.targets = atom(c, "TARGETS");
    owner.utf8 = atom(c, "UTF8_STRING");
    owner.hint = atom(c, "x-kde-passwordManagerHint");
    owner.incr = atom(c, "INCR");
    owner.png = atom(c, "image/png");
    if (mode == "targets")
        owner.junk = junkAtoms(c, std::max(0, std::atoi(argv[2]) - 2));

    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<xcb_window_t> windows = {makeWindow(c, screen)};
    if (mode == "flood")
        windows.push_back(makeWindow(c, screen));
    // A timestamp of our own through a property change, as owners are meant to do it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, windows[0], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 9,
                        "clipowner");
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (property)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (property)
            break;
    }
    int changes = 1;
    if (mode == "flood")
        owner.text = floodText + " " + std::to_string(changes);
    if (!takeClipboard(c, windows[0], owner.clipboard, time)) {
        std::fprintf(stderr, "clipowner: could not take the clipboard\n");
        return 1;
    }
    std::printf("owned\n");
    std::fflush(stdout);
    owner.ownedAt = Clock::now();

    if (mode == "flood") {
        // Each change of owner between our two windows is a new owner to the others, with a new text.
        const auto step = std::chrono::microseconds(1000000 / rate);
        auto next = owner.ownedAt + step;
        while (Clock::now() < owner.ownedAt + floodFor) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const bool kept = handle(owner, event);
                std::free(event);
                if (!kept)
                    return 0;
            }
            if (xcb_connection_has_error(c))
                return 1;
            const auto now = Clock::now();
            if (now >= next) {
                ++changes;
                owner.text = floodText + " " + std::to_string(changes);
                xcb_set_selection_owner(c, windows[changes % 2], owner.clipboard, XCB_CURRENT_TIME);
                xcb_flush(c);
                next += step;
                continue;
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            ::poll(&fd, 1, static_cast<int>(std::max<long long>(0, wait)));
        }
        std::printf("last %d\n", changes);
        std::fflush(stdout);
    }

    if (mode == "endless") {
        // Chunks go at their own times, not only on events.
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const bool kept = handle(owner, event);
                std::free(event);
                if (!kept)
                    return 0;
            }
            if (xcb_connection_has_error(c))
                return 1;
            const auto next = owner.sendDueChunks();
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, next ? static_cast<int>(next->count()) + 1 : -1);
        }
    }

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool kept = handle(owner, event);
        std::free(event);
        if (!kept)
            return 0;
    }
    return 0;
}
