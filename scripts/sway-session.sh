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

SWAY_SESSION_PIDS=()

sway_unprivileged() {
    ((EUID == 0)) || return 0
    local user stage file staged=() status
    # Only root gets here, from the script in its own folder: the copies below do without it.
    source "$(dirname "${BASH_SOURCE[0]}")/unprivileged-user.sh"
    user=$(unprivileged_user) || { echo "sway-session: no unprivileged user" >&2; exit 1; }
    stage=$(mktemp -d /tmp/lumarick-wayland.XXXXXX)
    chmod 755 "$stage"
    install -m 755 "$(realpath "$0")" "$stage/main.sh"
    install -m 644 "${BASH_SOURCE[0]}" "$stage/sway-session.sh"
    while (($#)); do
        file=$1
        shift
        if [[ "$file" == -- ]]; then
            staged+=("$@")
            break
        fi
        install -m 755 "$file" "$stage/$(basename "$file")"
        staged+=("$stage/$(basename "$file")")
    done
    # A failed run must not end a caller under set -e before the copies are removed.
    status=0
    SWAY_SESSION_SCRIPT=$stage/sway-session.sh runuser -u "$user" -- "$stage/main.sh" "${staged[@]}" ||
        status=$?
    rm -rf "$stage"
    exit $status
}

# sway_wait SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
sway_wait() {
    local limit=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) > limit)) && return 1
        sleep 0.05
    done
}

sway_session_start() {
    SWAY_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-sway.XXXXXX")
    local root=$SWAY_SESSION_DIR
    mkdir -p "$root/runtime" "$root/home" "$root/config" "$root/xdg" "$root/logs"
    chmod 700 "$root/runtime"
    export HOME=$root/home XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/xdg
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

    dbus-daemon --session --nofork --address="unix:path=$root/runtime/bus" >"$root/logs/dbus.log" 2>&1 &
    SWAY_SESSION_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/bus
    sway_wait 10 test -S "$root/runtime/bus" || { echo "sway-session: no session bus" >&2; return 1; }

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
    SWAY_SESSION_PIDS+=($!)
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

sway_session_stop() {
    local i pid
    for ((i = ${#SWAY_SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${SWAY_SESSION_PIDS[i]}" 2>/dev/null
    done
    sleep 0.5
    for pid in "${SWAY_SESSION_PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    SWAY_SESSION_PIDS=()
    [[ -n "${SWAY_SESSION_DIR:-}" ]] && rm -rf "$SWAY_SESSION_DIR"
}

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
