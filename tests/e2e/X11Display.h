#pragma once

#include <QRect>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace lumarick::e2e {

struct WindowInfo {
    xcb_window_t id = XCB_WINDOW_NONE;
    xcb_window_t parent = XCB_WINDOW_NONE;
    uint32_t pid = 0; // _NET_WM_PID, 0 when not set
    std::string title;
    std::vector<std::string> types;  // _NET_WM_WINDOW_TYPE atom names
    std::vector<std::string> states; // _NET_WM_STATE atom names
    bool viewable = false;
    bool overrideRedirect = false; // pop-up menus and tooltips
    bool managed = false;          // has WM_STATE: a top-level window the window manager handles
    bool xembed = false;           // carries _XEMBED_INFO (Qt sets it on all of its windows)
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
};

// Read-only questions to an X server over a connection of the test's own.
class X11Display {
public:
    static std::unique_ptr<X11Display> connect(const std::string& display, std::string* error);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);
    xcb_window_t selectionOwner(const std::string& selection);
    // The tray host's selection on the first screen.
    xcb_window_t trayOwner() { return selectionOwner("_NET_SYSTEM_TRAY_S0"); }
    bool hasWindowManager();
    // The window manager's _NET_ACTIVE_WINDOW.
    xcb_window_t activeWindow();
    // Whether the window and all its ancestors are mapped: one round trip, cheap enough to poll.
    bool isViewable(xcb_window_t window);

    // Every window below the root, parents before children.
    std::vector<WindowInfo> windows();

    // The icon window of process `pid` once the tray host (the owner of the tray selection, known by
    // its _NET_WM_PID) has embedded it into one of its windows and mapped it.
    std::optional<WindowInfo> embeddedTrayIcon(pid_t pid);
    // Viewable top-level windows of `pid` (any process when 0) with exactly this title. The tray icon
    // window, which Qt names after the application, is not one of them.
    std::vector<WindowInfo> visibleWindows(pid_t pid, const std::string& title);
    // Viewable pop-up menus of `pid`: its top-level override-redirect windows other than tooltips.
    std::vector<WindowInfo> visibleMenus(pid_t pid);

    // A managed window's outer rectangle on the root: its client area grown by the window manager's
    // _NET_FRAME_EXTENTS. Empty when the window or its extents are gone.
    std::optional<QRect> outerFrame(xcb_window_t window);
    QSize screenSize() const { return {width_, height_}; }

    // The whole screen, or only the part of it in area (clipped to the screen) when it is not empty.
    bool saveScreenshot(const std::string& path, std::string* error, QRect area = {});

private:
    X11Display(xcb_connection_t* connection, xcb_window_t root, uint16_t width, uint16_t height);
    std::optional<uint32_t> cardinal(xcb_window_t window, xcb_atom_t property);
    std::string text(xcb_window_t window, xcb_atom_t property);
    void collect(xcb_window_t parent, std::vector<WindowInfo>& out);
    std::vector<std::string> atomNames(xcb_get_property_reply_t* reply);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    uint16_t width_;
    uint16_t height_;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<xcb_atom_t, std::string> atomNames_;
};

} // namespace lumarick::e2e
