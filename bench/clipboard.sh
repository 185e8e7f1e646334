#!/usr/bin/env bash
# Clipboard benchmark: the built program on a private Xvfb with openbox and trayer, other programs
# (xclip, and the test helper clipowner) owning the clipboard, the store read with SQLite. Measures
# the idle cost with a short and with a 1 MB text on the clipboard, the time from a copy to the text
# in the store, the recovery from a clipboard owner that never answers, a 20 MB text (memory growth
# and the longest stall of the user-interface thread) and the memory with both lists full.
#   bench/clipboard.sh [IDLE_SECONDS]        (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
idle=${1:-60}

scripts/bootstrap.sh >/dev/null
scripts/build.sh --bench --target lumarick --target x11probe --target clipowner >/dev/null
probe=$PWD/build/tests/e2e/x11probe
clipowner=$PWD/build/tests/e2e/clipowner
lumarick=$PWD/build/src/lumarick

source scripts/x11-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-bench-XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill -INT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    x11_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
x11_session_start "$probe"

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_DIRS" && mkdir -m 700 "$XDG_RUNTIME_DIR"
store=$XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3

# A first start makes the store; then the start-help window is turned off, as for everyday starts.
start_program() {
    "$lumarick" >>"$work/lumarick.log" 2>&1 &
    pid=$!
    "$probe" tray-icon "$pid" 30 >/dev/null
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
/usr/bin/python3 bench/clipboard_measure.py running "$pid" "$store" "$probe" "$clipowner" "$idle"
stop_program

# Both lists full: 100 entries of 16362 characters each, loaded at start.
/usr/bin/python3 bench/clipboard_measure.py fill "$store"
start_program
/usr/bin/python3 bench/clipboard_measure.py full "$pid"
# The same after the window has been shown once from the tray: its widgets are built then.
icon=$("$probe" tray-icon "$pid" 10)
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + 5)) $((Y + 5)) click 1
sleep 3
awk '/^VmRSS/ { printf "both lists full, window shown: RSS %.1f MB\n", $2 / 1024 }' "/proc/$pid/status"
