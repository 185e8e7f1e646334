// Test helper: owns the X11 CLIPBOARD the way certain programs do.
//   clipowner silent          takes the clipboard and never answers a request for it
//   clipowner secret TEXT     offers TEXT marked as a password manager's secret
//   clipowner late MS TEXT    offers TEXT, but leaves every request of its first MS milliseconds unanswered
// Prints "owned" once the clipboard is ours and runs until it loses it or is killed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (!(mode == "silent" && argc == 2) && !(mode == "secret" && argc == 3) &&
        !(mode == "late" && argc == 4)) {
        std::fprintf(stderr, "usage: clipowner silent | clipowner secret TEXT | clipowner late MS TEXT\n");
        return 2;
    }
    const std::string text = argv[argc - 1];
    const auto lateFor = std::chrono::milliseconds(mode == "late" ? std::atoi(argv[2]) : 0);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "clipowner: no display\n");
        return 1;
    }
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t hint = atom(c, "x-kde-passwordManagerHint");

    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // A timestamp of our own through a property change, as owners are meant to do it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 9,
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
    xcb_set_selection_owner(c, window, clipboard, time);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "clipowner: could not take the clipboard\n");
        return 1;
    }
    std::printf("owned\n");
    std::fflush(stdout);
    const auto ownedAt = std::chrono::steady_clock::now();

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            return 0;
        }
        const bool answering =
            mode == "secret" || (mode == "late" && std::chrono::steady_clock::now() - ownedAt >= lateFor);
        if (type == XCB_SELECTION_REQUEST && answering) {
            auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            xcb_atom_t answered = request->property;
            if (request->target == targets) {
                std::vector<xcb_atom_t> offered = {targets, utf8};
                if (mode == "secret")
                    offered.push_back(hint);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    XCB_ATOM_ATOM, 32, static_cast<uint32_t>(offered.size()), offered.data());
            } else if (request->target == utf8) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, utf8, 8,
                                    static_cast<uint32_t>(text.size()), text.data());
            } else if (request->target == hint && mode == "secret") {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, hint, 8,
                                    6, "secret");
            } else {
                answered = XCB_ATOM_NONE;
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = answered;
            xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            xcb_flush(c);
        }
        // A silent owner (or a late one, early on) lets the request wait for ever.
        std::free(event);
    }
    return 0;
}
