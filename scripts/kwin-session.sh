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

KWIN_SESSION_PIDS=()

kwin_unprivileged() {
    ((EUID == 0)) || return 0
    local user stage file staged=() status
    # Only root gets here, from the script in its own folder: the copies below do without it.
    source "$(dirname "${BASH_SOURCE[0]}")/unprivileged-user.sh"
    user=$(unprivileged_user) || { echo "kwin-session: no unprivileged user" >&2; exit 1; }
    stage=$(mktemp -d /tmp/lumarick-kwin-stage.XXXXXX)
    chmod 755 "$stage"
    install -m 755 "$(realpath "$0")" "$stage/main.sh"
    install -m 644 "${BASH_SOURCE[0]}" "$stage/kwin-session.sh"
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
    KWIN_SESSION_SCRIPT=$stage/kwin-session.sh runuser -u "$user" -- "$stage/main.sh" "${staged[@]}" ||
        status=$?
    rm -rf "$stage"
    exit $status
}

# kwin_wait SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
kwin_wait() {
    local limit=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) > limit)) && return 1
        sleep 0.05
    done
}

kwin_session_start() {
    KWIN_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-kwin.XXXXXX")
    local root=$KWIN_SESSION_DIR watcher=$1 kwin
    mkdir -p "$root/runtime" "$root/home" "$root/config" "$root/xdg" "$root/logs" "$root/bin"
    chmod 700 "$root/runtime"
    export HOME=$root/home XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/xdg
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

    kwin=$(command -v kwin_wayland) || { echo "kwin-session: kwin_wayland is not installed" >&2; return 1; }
    # Debian's binary carries the file capability cap_sys_resource (to raise its own limits), and where
    # that capability is not allowed (containers, CI machines) the kernel refuses to run it at all. A
    # copy carries no capability, and KWin runs without it.
    cp "$kwin" "$root/bin/kwin_wayland"

    dbus-daemon --session --nofork --address="unix:path=$root/runtime/bus" >"$root/logs/dbus.log" 2>&1 &
    KWIN_SESSION_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/bus
    kwin_wait 10 test -S "$root/runtime/bus" || { echo "kwin-session: no session bus" >&2; return 1; }
    "$watcher" >"$root/logs/traywatcher.log" 2>&1 &
    KWIN_SESSION_PIDS+=($!)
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
    KWIN_SESSION_PIDS+=($!)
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

kwin_session_stop() {
    local i pid
    for ((i = ${#KWIN_SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${KWIN_SESSION_PIDS[i]}" 2>/dev/null
    done
    sleep 0.5
    for pid in "${KWIN_SESSION_PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    KWIN_SESSION_PIDS=()
    [[ -n "${KWIN_SESSION_DIR:-}" ]] && rm -rf "$KWIN_SESSION_DIR"
}
