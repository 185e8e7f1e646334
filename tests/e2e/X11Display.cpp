/*
 * Asks an X server about its windows over xcb and turns the replies into WindowInfo records,
 * rectangles and PNG files. connect() yields the object, which owns the connection and two maps
 * that remember atoms by name and names by atom. The searches for the tray icon, titled windows
 * and menus each start from windows(), which has collect() walk the whole tree afresh, so a result
 * is a snapshot that may already be outdated. Windows can vanish between two requests, so the
 * window queries treat a missing reply as an absent value, not as an error.
 */
#include "X11Display.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumarick::e2e {

namespace {

// xcb hands out replies allocated with malloc, so they must be released with free and not with
// delete. A null reply may be wrapped as well; callers test for it.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> adopt(T* reply)
{
    return Reply<T>(reply, &std::free);
}

} // namespace

std::unique_ptr<X11Display> X11Display::connect(const std::string& display, std::string* error)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
    // After a failed connect xcb still returns an object with its error flag set, and that object
    // has to be released too.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) {
            xcb_disconnect(connection);
        }
        *error = "cannot connect to display " + display;
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display string may select a screen: ":5.1" gives screenNumber 1, so the iterator moves
    // on once from screen 0. The rem test keeps it from stepping past the last screen.
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    // The constructor is private, so std::make_unique cannot be used. The new object takes over
    // the connection and closes it in its destructor. The size is the one reported at connect
    // time.
    return std::unique_ptr<X11Display>(
        new X11Display(connection, it.data->root, it.data->width_in_pixels, it.data->height_in_pixels));
}

X11Display::X11Display(xcb_connection_t* connection, xcb_window_t root, uint16_t width, uint16_t height)
    : connection_(connection), root_(root), width_(width), height_(height)
{
}

X11Display::~X11Display()
{
    xcb_disconnect(connection_);
}

xcb_atom_t X11Display::atom(const std::string& name)
{
    // An atom keeps its value as long as the server runs, so each name needs a round trip only
    // once. The 0 passed below (only_if_exists) makes the server create an atom that does not
    // exist yet.
    if (auto it = atoms_.find(name); it != atoms_.end()) {
        return it->second;
    }
    auto reply = adopt(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    atoms_[name] = value;
    // The reverse entry lets atomNames() translate this atom later without asking the server.
    atomNames_[value] = name;
    return value;
}

xcb_window_t X11Display::selectionOwner(const std::string& selection)
{
    auto reply = adopt(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(selection)), nullptr));
    // XCB_WINDOW_NONE stands both for a selection nobody owns and for a request that failed.
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

bool X11Display::hasWindowManager()
{
    // Only the presence of the property counts here; the window it names is not looked up.
    return cardinal(root_, atom("_NET_SUPPORTING_WM_CHECK")).has_value();
}

xcb_window_t X11Display::activeWindow()
{
    // This property has the type WINDOW, not CARDINAL. It can be read with cardinal() because that
    // accepts any type of 32-bit value.
    return cardinal(root_, atom("_NET_ACTIVE_WINDOW")).value_or(XCB_WINDOW_NONE);
}

bool X11Display::isViewable(xcb_window_t window)
{
    auto attr = adopt(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // A destroyed window gives no reply and counts as not viewable, so a caller can keep polling
    // while the window goes away.
    return attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<uint32_t> X11Display::cardinal(xcb_window_t window, xcb_atom_t property)
{
    // Offset and length count 32-bit units, so 0, 1 fetches just the first value, 4 bytes. A
    // property that is not set still gets a reply, but with format 0 and no data, which the test
    // below turns into an empty result.
    auto reply = adopt(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

std::optional<QRect> X11Display::outerFrame(xcb_window_t window)
{
    auto geometry =
        adopt(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The position in the geometry reply is relative to the parent, which is a frame window once
    // the window manager has reparented the client. Translating the client's own 0, 0 gives its
    // position on the root.
    auto onRoot = adopt(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    auto extents = adopt(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Four 32-bit values make 16 bytes; fewer would let the reads of e[0] to e[3] run past the
    // data.
    if (!geometry || !onRoot || !extents || extents->format != 32 ||
        xcb_get_property_value_length(extents.get()) < 16)
        return std::nullopt;
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    const int left = static_cast<int>(e[0]), right = static_cast<int>(e[1]);
    const int top = static_cast<int>(e[2]), bottom = static_cast<int>(e[3]);
    // With the client at 100, 120, size 400 x 300 and extents left 1, right 1, top 20, bottom 5,
    // the result starts at 99, 100 and measures 402 x 325.
    return QRect(onRoot->dst_x - left, onRoot->dst_y - top, geometry->width + left + right,
                 geometry->height + top + bottom);
}

std::string X11Display::text(xcb_window_t window, xcb_atom_t property)
{
    // The length of 1024 units allows 4096 bytes; a longer text is cut there. The bytes are
    // returned as they are, whatever encoding the property's type names.
    auto reply = adopt(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::string> X11Display::atomNames(xcb_get_property_reply_t* reply)
{
    std::vector<std::string> names;
    if (!reply || reply->format != 32) {
        return names;
    }
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes and each atom takes 4, so 12 bytes make three names.
    const int n = xcb_get_property_value_length(reply) / 4;
    for (int t = 0; t < n; ++t) {
        auto known = atomNames_.find(values[t]);
        if (known != atomNames_.end()) {
            names.push_back(known->second);
            continue;
        }
        // Only atoms met for the first time cost a round trip. One whose name cannot be fetched is
        // left out, so the list may be shorter than n.
        auto name =
            adopt(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, values[t]), nullptr));
        if (name) {
            std::string atomName(xcb_get_atom_name_name(name.get()),
                                 static_cast<size_t>(xcb_get_atom_name_name_length(name.get())));
            atomNames_[values[t]] = atomName;
            names.push_back(atomName);
        }
    }
    return names;
}

void X11Display::collect(xcb_window_t parent, std::vector<WindowInfo>& out)
{
    auto tree = adopt(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
    if (!tree) {
        return; // the window went away while we looked
    }
    // kids points into the tree reply, which must therefore stay alive until the loop and its
    // recursive calls are done.
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t typeAtom = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t xembedAtom = atom("_XEMBED_INFO");
    const xcb_atom_t wmStateAtom = atom("WM_STATE");
    const xcb_atom_t netStateAtom = atom("_NET_WM_STATE");
    for (int i = 0; i < count; ++i) {
        WindowInfo info;
        info.id = kids[i];
        info.parent = parent;
        // Send every request for this window first, then read the replies.
        auto attrCookie = xcb_get_window_attributes(connection_, info.id);
        auto geoCookie = xcb_get_geometry(connection_, info.id);
        auto typeCookie = xcb_get_property(connection_, 0, info.id, typeAtom, XCB_ATOM_ATOM, 0, 16);
        auto xembedCookie =
            xcb_get_property(connection_, 0, info.id, xembedAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
        auto stateCookie =
            xcb_get_property(connection_, 0, info.id, wmStateAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
        auto netStateCookie = xcb_get_property(connection_, 0, info.id, netStateAtom, XCB_ATOM_ATOM, 0, 16);
        auto attr = adopt(xcb_get_window_attributes_reply(connection_, attrCookie, nullptr));
        auto geo = adopt(xcb_get_geometry_reply(connection_, geoCookie, nullptr));
        auto types = adopt(xcb_get_property_reply(connection_, typeCookie, nullptr));
        auto xembed = adopt(xcb_get_property_reply(connection_, xembedCookie, nullptr));
        auto state = adopt(xcb_get_property_reply(connection_, stateCookie, nullptr));
        auto netState = adopt(xcb_get_property_reply(connection_, netStateCookie, nullptr));
        // Without attributes or geometry the window is taken as gone, and its children are skipped
        // with it. The other replies have been collected by now, so they are freed as well.
        if (!attr || !geo) {
            continue;
        }
        info.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE;
        info.overrideRedirect = attr->override_redirect != 0;
        // These coordinates are relative to the parent window, not to the screen; outerFrame()
        // gives a position on the root.
        info.x = geo->x;
        info.y = geo->y;
        info.width = geo->width;
        info.height = geo->height;
        // A reply alone proves nothing, since the server also answers for a property that is not
        // set; its type is then None. The same holds for WM_STATE below.
        info.xembed = xembed && xembed->type != XCB_ATOM_NONE;
        info.managed = state && state->type != XCB_ATOM_NONE;
        info.types = atomNames(types.get());
        info.states = atomNames(netState.get());
        info.pid = cardinal(info.id, pidAtom).value_or(0);
        info.title = text(info.id, netName);
        // Some clients set only the older WM_NAME, so it serves as the fallback.
        if (info.title.empty()) {
            info.title = text(info.id, XCB_ATOM_WM_NAME);
        }
        // Adding the window before descending is what puts parents ahead of their children in the
        // list.
        out.push_back(info);
        collect(info.id, out);
    }
}

std::vector<WindowInfo> X11Display::windows()
{
    std::vector<WindowInfo> out;
    collect(root_, out);
    return out;
}

std::optional<WindowInfo> X11Display::embeddedTrayIcon(pid_t pid)
{
    const xcb_window_t owner = trayOwner();
    if (owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const uint32_t hostPid = cardinal(owner, atom("_NET_WM_PID")).value_or(0);
    if (hostPid == 0) {
        return std::nullopt;
    }
    const auto all = windows();
    // The pointers refer to elements of all, which must not change while this map is in use.
    std::map<xcb_window_t, const WindowInfo*> byId;
    for (const auto& w : all) {
        byId[w.id] = &w;
    }
    for (const auto& w : all) {
        if (w.pid != static_cast<uint32_t>(pid) || !w.xembed || !w.viewable) {
            continue;
        }
        // Embedded means: inside a window of the tray host. (Inside a window-manager frame is not.)
        for (auto up = byId.find(w.parent); up != byId.end(); up = byId.find(up->second->parent)) {
            // The climb starts at the parent and ends at the root, which windows() does not list.
            // If icon 30 sits in 20 and 20 in 10, and only 10 carries the host's pid, the second
            // step finds it.
            if (up->second->pid == hostPid) {
                return w;
            }
        }
    }
    return std::nullopt;
}

std::vector<WindowInfo> X11Display::visibleWindows(pid_t pid, const std::string& title)
{
    std::vector<WindowInfo> found;
    for (const auto& w : windows()) {
        // The managed test drops window-manager frames and other windows without WM_STATE, even if
        // their title is the same.
        if (w.viewable && w.managed && w.title == title &&
            (pid == 0 || w.pid == static_cast<uint32_t>(pid))) {
            found.push_back(w);
        }
    }
    return found;
}

std::vector<WindowInfo> X11Display::visibleMenus(pid_t pid)
{
    std::vector<WindowInfo> found;
    for (const auto& w : windows()) {
        // Pop-ups are children of the root; the tray icon, also override-redirect, sits in the host.
        if (!w.viewable || !w.overrideRedirect || w.parent != root_ || w.pid != static_cast<uint32_t>(pid)) {
            continue;
        }
        // Tooltips are also override-redirect children of the root, so only their type tells them
        // from menus.
        const bool tooltip =
            std::find(w.types.begin(), w.types.end(), "_NET_WM_WINDOW_TYPE_TOOLTIP") != w.types.end();
        if (!tooltip) {
            found.push_back(w);
        }
    }
    return found;
}

bool X11Display::saveScreenshot(const std::string& path, std::string* error, QRect area)
{
    auto image = adopt(xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, width_, height_, ~0u),
        nullptr));
    if (!image) {
        *error = "GetImage failed";
        return false;
    }
    const auto length = static_cast<size_t>(xcb_get_image_data_length(image.get()));
    // A 1280 x 1024 screen needs 5,242,880 bytes at 4 per pixel. At 16 bits per pixel only half of
    // that arrives, and the view below would read beyond it.
    if (length < static_cast<size_t>(width_) * height_ * 4) {
        *error = "the screen is not 24 or 32 bits deep";
        return false;
    }
    // 24-bit depth comes as 32 bits per pixel, blue first: the layout of QImage::Format_RGB32.
    const QImage view(xcb_get_image_data(image.get()), width_, height_, width_ * 4, QImage::Format_RGB32);
    const QRect screen(0, 0, width_, height_);
    if (!area.isEmpty() && area.intersected(screen).isEmpty()) {
        *error = "the area lies outside the screen";
        return false;
    }
    // view only borrows the reply's buffer, so image has to outlive it; copy() cuts out the wanted
    // part. On a 1280 x 1024 screen an area of 200 x 100 at 1200, 1000 is clipped to 80 x 24.
    if (!view.copy(area.isEmpty() ? screen : area.intersected(screen))
             .save(QString::fromStdString(path), "PNG")) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace lumarick::e2e
