# A private GNOME-like Wayland desktop for testing and measuring the program: mutter headless with
# one virtual monitor, XWayland on, no tray host, a private D-Bus session bus, and a keyboard on its
# seat from a remote-desktop session that tests/e2e/mutter/mutterseat holds. Sourced by
# tests/e2e/mutter/run.sh and bench/wayland-clipboard.sh --mutter (bash).
#   mutter_unprivileged FILE... [-- ARG...]
#                               as root: runs the calling script again as the unprivileged user
#                               lumarick-e2e (made on first use), as the sway session does: a desktop
#                               session is a user's, not root's. It runs from copies of the script
#                               and of FILE... that this user can read, with those copies and then
#                               the ARGs as arguments, then exits with its status; otherwise returns
#                               at once
#   mutter_session_start SEAT   makes private folders, starts the bus, mutter and the seat program
#                               SEAT, exports HOME, the XDG folders, DBUS_SESSION_BUS_ADDRESS,
#                               WAYLAND_DISPLAY and DISPLAY; fails with status 77 when mutter itself
#                               does not start
#   mutter_keys NAME...         presses and releases the keys in turn on mutter's seat (see mutterseat)
#   mutter_session_stop         ends what mutter_session_start started and removes its folders
# MUTTER_SESSION_DIR holds the folders and logs/ (dbus.log, mutter.log, seat.log).

MUTTER_SESSION_PIDS=()

mutter_unprivileged() {
    ((EUID == 0)) || return 0
    local user stage file staged=() status
    # Only root gets here, from the script in its own folder: the copies below do without it.
    source "$(dirname "${BASH_SOURCE[0]}")/unprivileged-user.sh"
    user=$(unprivileged_user) || { echo "mutter-session: no unprivileged user" >&2; exit 1; }
    stage=$(mktemp -d /tmp/lumarick-mutter.XXXXXX)
    chmod 755 "$stage"
    install -m 755 "$(realpath "$0")" "$stage/main.sh"
    install -m 644 "${BASH_SOURCE[0]}" "$stage/mutter-session.sh"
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
    MUTTER_SESSION_SCRIPT=$stage/mutter-session.sh runuser -u "$user" -- "$stage/main.sh" "${staged[@]}" ||
        status=$?
    rm -rf "$stage"
    exit $status
}

# mutter_wait SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
mutter_wait() {
    local limit=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) > limit)) && return 1
        sleep 0.05
    done
}

mutter_session_start() {
    local seat=$1
    MUTTER_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-mutter.XXXXXX")
    local root=$MUTTER_SESSION_DIR
    mkdir -p "$root/runtime" "$root/home" "$root/config" "$root/xdg" "$root/logs"
    chmod 700 "$root/runtime"
    export HOME=$root/home XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/xdg
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

    dbus-daemon --session --nofork --address="unix:path=$root/runtime/bus" >"$root/logs/dbus.log" 2>&1 &
    MUTTER_SESSION_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/bus
    mutter_wait 10 test -S "$root/runtime/bus" || { echo "mutter-session: no session bus" >&2; return 1; }

    # mutter sets DISPLAY and XAUTHORITY (XWayland's, which takes no client without its cookie) and
    # WAYLAND_DISPLAY only for the command it runs, and ends when that command ends: one that writes
    # them down for us, with its own process id, and then waits to be ended.
    mutter --headless --wayland --virtual-monitor 1280x1024 -- /bin/sh -c \
        '{ env | grep -E "^(DISPLAY|WAYLAND_DISPLAY|XAUTHORITY)="; echo "MUTTER_SESSION_HOLDER=$$"; } >"$0.part" &&
         mv "$0.part" "$0" && exec sleep infinity' \
        "$root/mutter.env" >"$root/logs/mutter.log" 2>&1 &
    MUTTER_SESSION_PIDS+=($!)
    local mutter=$!
    mutter_wait 30 eval "test -s '$root/mutter.env' || ! kill -0 $mutter 2>/dev/null"
    if [[ ! -s "$root/mutter.env" ]]; then
        echo "mutter-session: mutter ended or did not start within 30 s" >&2
        return 77
    fi
    set -a
    # shellcheck disable=SC1091
    . "$root/mutter.env"
    set +a
    # Ended first, so that mutter ends by itself and takes XWayland along.
    MUTTER_SESSION_PIDS+=("$MUTTER_SESSION_HOLDER")
    unset MUTTER_SESSION_HOLDER

    mkfifo "$root/seat.in"
    "$seat" <"$root/seat.in" >"$root/logs/seat.log" 2>&1 &
    MUTTER_SESSION_PIDS+=($!)
    # Held open for the session: the seat program ends at the end of its input.
    exec {MUTTER_SEAT_FD}>"$root/seat.in"
    if ! mutter_wait 30 grep -q '^started$' "$root/logs/seat.log"; then
        echo "mutter-session: no keyboard on mutter's seat" >&2
        cat "$root/logs/seat.log" >&2
        return 1
    fi
}

# mutter_seat_answers: how many commands the seat program has answered.
mutter_seat_answers() { grep -c -E '^(done|failed)' "$MUTTER_SESSION_DIR/logs/seat.log"; }
mutter_seat_answered() { (($(mutter_seat_answers) > $1)); }

mutter_keys() {
    local answers
    answers=$(mutter_seat_answers)
    echo "key $*" >&"$MUTTER_SEAT_FD"
    mutter_wait 10 mutter_seat_answered "$answers" || return 1
    [[ "$(tail -n 1 "$MUTTER_SESSION_DIR/logs/seat.log")" == done ]]
}

mutter_session_stop() {
    local i pid
    [[ -n "${MUTTER_SEAT_FD:-}" ]] && exec {MUTTER_SEAT_FD}>&-
    MUTTER_SEAT_FD=
    for ((i = ${#MUTTER_SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${MUTTER_SESSION_PIDS[i]}" 2>/dev/null
    done
    sleep 0.5
    for pid in "${MUTTER_SESSION_PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    MUTTER_SESSION_PIDS=()
    [[ -n "${MUTTER_SESSION_DIR:-}" ]] && rm -rf "$MUTTER_SESSION_DIR"
}
