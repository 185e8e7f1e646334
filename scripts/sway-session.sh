# A private Wayland desktop for testing and measuring the program: sway with its headless backend and
# software rendering, XWayland on, swaybar as the tray host, and a private D-Bus session bus. Sourced
# by tests/e2e/wayland/run.sh and bench/wayland-clipboard.sh (bash).
#   sway_unprivileged FILE... [-- ARG...]
#                               as root: runs the calling script again as the unprivileged user
#                               lumarick-e2e (made on first use; sway refuses root) from copies of the
#                               script and of FILE... that this user can read, with those copies and
#                               then the ARGs as arguments, then exits with its status; otherwise
#                               returns at once
#   sway_session_start          makes private folders, starts the bus and sway, exports HOME, the XDG
#                               folders, DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY and DISPLAY; with
#                               SWAY_SESSION_XWAYLAND=disable sway runs without XWayland and DISPLAY
#                               stays unset, a Wayland desktop with no X11 at all
#   sway_session_stop           ends what sway_session_start started and removes its folders
#   sway_tray_item PID          prints the bus name of the tray item that process PID registered with
#                               swaybar's watcher; fails while there is none
# SWAY_SESSION_DIR holds the folders and logs/ (dbus.log, sway.log).

# The parts every private desktop shares: beside this file, or in the copy handed over with it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/session.sh"

sway_unprivileged() { session_as_test_user "${BASH_SOURCE[0]}" lumarick-wayland "$@"; }

# sway_wait SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
sway_wait() { session_poll "$@"; }

sway_session_start() {
    session_open sway SWAY_SESSION_DIR || return 1
    local root=$SWAY_SESSION_DIR

    # sway passes DISPLAY (XWayland's) only to what it starts: one of those writes it down for us.
    cat >"$root/sway.conf" <<CONF
output * resolution 1280x800
xwayland ${SWAY_SESSION_XWAYLAND:-enable}
exec env | grep -E '^(DISPLAY|WAYLAND_DISPLAY)=' >"$root/sway.env.part" && mv "$root/sway.env.part" "$root/sway.env"
bar {
    swaybar_command swaybar
    status_command true
    tray_output *
}
CONF
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$root/sway.conf" \
        >"$root/logs/sway.log" 2>&1 &
    SESSION_PIDS+=($!)
    if ! sway_wait 30 test -s "$root/sway.env"; then
        echo "sway-session: sway did not start within 30 s" >&2
        tail -n 20 "$root/logs/sway.log" >&2
        return 1
    fi
    set -a
    # shellcheck disable=SC1091
    . "$root/sway.env"
    set +a
}

sway_session_stop() { session_close; }

sway_tray_item() {
    local name
    for name in $(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -o '":[0-9.]*' | tr -d '"'); do
        if [[ "$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            awk '/uint32/ {print $2}')" == "$1" ]]; then
            echo "$name"
            return 0
        fi
    done
    return 1
}
