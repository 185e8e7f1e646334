# A private KDE Plasma compositor for testing and measuring the program: KWin with its virtual backend
# and software rendering, XWayland on, a private D-Bus session bus, and the tests' own tray watcher in
# place of a Plasma panel (tests/e2e/kwin/traywatcher.cpp). Sourced by tests/e2e/kwin/run.sh and bench/wayland-clipboard.sh
# --kwin (bash).
#   kwin_unprivileged FILE... [-- ARG...]
#                               as root: runs the calling script again as the unprivileged user
#                               lumarick-e2e (made on first use; the test user of the sway session) from
#                               copies of the script and of FILE... that this user can read, with those
#                               copies and then the ARGs as arguments, then exits with its status;
#                               otherwise returns at once
#   kwin_session_start WATCHER  makes private folders, starts the bus, the tray watcher (the program
#                               WATCHER) and KWin, exports HOME, the XDG folders,
#                               DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY and DISPLAY, and
#                               KWIN_SESSION_PID (KWin's process)
#   kwin_session_stop           ends what kwin_session_start started and removes its folders
# KWIN_SESSION_DIR holds the folders and logs/ (dbus.log, traywatcher.log, kwin.log).

# The parts every private desktop shares: beside this file, or in the copy handed over with it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/session.sh"

kwin_unprivileged() { session_as_test_user "${BASH_SOURCE[0]}" lumarick-kwin-stage "$@"; }

# kwin_wait SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
kwin_wait() { session_poll "$@"; }

kwin_session_start() {
    local watcher=$1 kwin root
    kwin=$(command -v kwin_wayland) || { echo "kwin-session: kwin_wayland is not installed" >&2; return 1; }
    session_open kwin KWIN_SESSION_DIR || return 1
    root=$KWIN_SESSION_DIR
    # Debian's binary carries the file capability cap_sys_resource (to raise its own limits), and where
    # that capability is not allowed (containers, CI machines) the kernel refuses to run it at all. A
    # copy carries no capability, and KWin runs without it.
    mkdir "$root/bin"
    cp "$kwin" "$root/bin/kwin_wayland"

    "$watcher" >"$root/logs/traywatcher.log" 2>&1 &
    SESSION_PIDS+=($!)
    if ! kwin_wait 10 grep -q '^watching$' "$root/logs/traywatcher.log"; then
        echo "kwin-session: the tray watcher did not start" >&2
        cat "$root/logs/traywatcher.log" >&2
        return 1
    fi

    # KWin passes DISPLAY (XWayland's) only to what it starts, once XWayland is up: that writes it down.
    cat >"$root/started.sh" <<SCRIPT
#!/bin/sh
env | grep -E '^(DISPLAY|WAYLAND_DISPLAY)=' >"$root/kwin.env.part" && mv "$root/kwin.env.part" "$root/kwin.env"
SCRIPT
    chmod 755 "$root/started.sh"
    # QPainter compositing: no GPU and no OpenGL needed.
    KWIN_COMPOSE=Q "$root/bin/kwin_wayland" --virtual --xwayland --width 1280 --height 1024 \
        --socket lumarick-kwin --no-lockscreen --no-kactivities "$root/started.sh" \
        >"$root/logs/kwin.log" 2>&1 &
    KWIN_SESSION_PID=$!
    SESSION_PIDS+=($!)
    if ! kwin_wait 30 test -s "$root/kwin.env"; then
        echo "kwin-session: KWin did not start within 30 s" >&2
        tail -n 20 "$root/logs/kwin.log" >&2
        return 1
    fi
    set -a
    # shellcheck disable=SC1091
    . "$root/kwin.env"
    set +a
}

kwin_session_stop() { session_close; }
