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

# The parts every private desktop shares: beside this file, or in the copy handed over with it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/session.sh"

mutter_unprivileged() { session_as_test_user "${BASH_SOURCE[0]}" lumarick-mutter "$@"; }

# mutter_wait SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
mutter_wait() { session_poll "$@"; }

mutter_session_start() {
    local seat=$1
    session_open mutter MUTTER_SESSION_DIR || return 1
    local root=$MUTTER_SESSION_DIR

    # mutter sets DISPLAY and XAUTHORITY (XWayland's, which takes no client without its cookie) and
    # WAYLAND_DISPLAY only for the command it runs, and ends when that command ends: one that writes
    # them down for us, with its own process id, and then waits to be ended.
    mutter --headless --wayland --virtual-monitor 1280x1024 -- /bin/sh -c \
        '{ env | grep -E "^(DISPLAY|WAYLAND_DISPLAY|XAUTHORITY)="; echo "MUTTER_SESSION_HOLDER=$$"; } >"$0.part" &&
         mv "$0.part" "$0" && exec sleep infinity' \
        "$root/mutter.env" >"$root/logs/mutter.log" 2>&1 &
    SESSION_PIDS+=($!)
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
    SESSION_PIDS+=("$MUTTER_SESSION_HOLDER")
    unset MUTTER_SESSION_HOLDER

    mkfifo "$root/seat.in"
    "$seat" <"$root/seat.in" >"$root/logs/seat.log" 2>&1 &
    SESSION_PIDS+=($!)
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
    [[ -n "${MUTTER_SEAT_FD:-}" ]] && exec {MUTTER_SEAT_FD}>&-
    MUTTER_SEAT_FD=
    session_close
}
