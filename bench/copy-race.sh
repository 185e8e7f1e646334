#!/usr/bin/env bash
# Copies as they happen, on X11 and on Wayland in one run: the time from a copy to its text in the
# store (3 x 50 copies at random moments), 500 distinct copies one after the other with the Clip-List's
# maximum at 100 (how many of the last 100 are kept, in which order, duplicates, and the longest stall
# of the user-interface thread meanwhile), two copies 20 ms apart (20 trials), and the idle cost with a
# short text on the clipboard. Prints one table per platform. The measures are
# bench/copy_race_measure.py; X11 is the private Xvfb of bench/x11-bench.sh with xclip copying, Wayland
# the headless sway of scripts/sway-session.sh with wl-copy copying.
#   bench/copy-race.sh [IDLE_SECONDS]     (default 60); as root the Wayland part runs as the test user
# LUMARICK_BENCH_PROGRAM runs another build of the program in place of the one built here.
set -euo pipefail

if [[ -z "${SWAY_SESSION_SCRIPT:-}" ]]; then
    cd "$(dirname "$0")/.."
    idle=${1:-60}
    measure=$PWD/bench/copy_race_measure.py

    # X11, in a subshell: bench/x11-bench.sh ends the program and the session when it leaves.
    (
        source bench/x11-bench.sh
        bench_x11_start
        rows=$work/rows
        run() { /usr/bin/python3 -B "$measure" x11 "$store" "$rows" "$@"; }
        bench_first_start
        bench_start_program
        run idle "$pid" "$idle"
        run latency
        bench_stop_program
        run maximum 100
        bench_start_program
        run pairs
        run burst "$pid" "$probe"
        bench_stop_program
        run table "X11 (Xvfb, openbox, trayer; xclip copies)"
    )

    lumarick=${LUMARICK_BENCH_PROGRAM:-$PWD/build/src/lumarick}
    probe=$PWD/build/tests/e2e/x11probe
    source scripts/sway-session.sh
    # As root: the Wayland part runs as the test user from copies of these files and ends here.
    sway_unprivileged "$lumarick" "$probe" "$measure" bench/benchlib.py bench/clipboard_measure.py -- "$idle"
    SWAY_SESSION_SCRIPT=$PWD/scripts/sway-session.sh exec "$(realpath "$0")" "$lumarick" "$probe" "$measure" \
        "$PWD/bench/benchlib.py" "$PWD/bench/clipboard_measure.py" "$idle"
fi

# Wayland: the files (copies of them as root), then the idle seconds.
source "$SWAY_SESSION_SCRIPT"
lumarick=$1 probe=$2 measure=$3 idle=$6
pid=""
cleanup() {
    if [[ -n "$pid" ]]; then
        kill -INT "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    sway_session_stop || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
sway_session_start
store=$XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3
rows=$SWAY_SESSION_DIR/rows
run() { /usr/bin/python3 -B "$measure" wayland "$store" "$rows" "$@"; }

# Ready once its tray item is registered with swaybar's watcher (the item of an earlier run may
# still be listed a moment after it ended, hence the process id).
tray_item_is_ours() {
    local name
    for name in $(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -o '":[0-9.]*' | tr -d '"'); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            grep -q "uint32 $pid\$" && return 0
    done
    return 1
}
start_program() {
    "$lumarick" >>"$SWAY_SESSION_DIR/logs/lumarick.log" 2>&1 &
    pid=$!
    sway_wait 30 tray_item_is_ours || { echo "copy-race: no tray item of the program within 30 s" >&2; exit 1; }
}
stop_program() {
    kill -INT "$pid"
    wait "$pid" || true
    pid=""
}

start_program
stop_program
sqlite3 "$store" "INSERT OR REPLACE INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))"
start_program
run idle "$pid" "$idle"
run latency
stop_program
run maximum 100
start_program
run pairs
run burst "$pid" "$probe"
stop_program
run table "Wayland (sway headless, XWayland; wl-copy copies; the main window shown for the pings)"
