#!/usr/bin/env bash
# Huge-setting benchmark: another tool has written 100 MB into the Timer message ("MessageEntry").
# Measures the program's peak resident memory (VmHWM) once it has started on that store and shown
# its main window (the Timer page reads the message), against the same start on a store without it.
#   bench/huge-setting.sh [MEGABYTES]      (default 100)
# LUMARICK_BENCH_PROGRAM runs another build of the program (an older one, to compare).
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-100}

scripts/bootstrap.sh >/dev/null
scripts/build.sh --bench --target lumarick --target x11probe >/dev/null
probe=$PWD/build/tests/e2e/x11probe
lumarick=${LUMARICK_BENCH_PROGRAM:-$PWD/build/src/lumarick}

source scripts/x11-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-bench-XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill -INT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    x11_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
x11_session_start "$probe"

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_DIRS" && mkdir -m 700 "$XDG_RUNTIME_DIR"
store=$XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3
product='Software\Quorvel\Lumarick'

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
# Started, its window shown from the tray icon, settled: the peak of the whole run so far.
peak_after_show() {
    start_program
    local icon
    icon=$("$probe" tray-icon "$pid" 10)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + 5)) $((Y + 5)) click 1
    sleep 3
    awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"
    stop_program
}

# A first start makes the store; then the start-help window is turned off, as for everyday starts.
start_program
stop_program
sqlite3 "$store" "INSERT OR REPLACE INTO vals VALUES('$product\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))"
plain=$(peak_after_show)

sqlite3 "$store" "INSERT OR IGNORE INTO keys VALUES('$product\\MessageEntry');
    INSERT OR REPLACE INTO vals VALUES('$product\\MessageEntry', 'MessageEntry', 1, zeroblob($megabytes * 1000000));
    UPDATE vals SET data = CAST('tea is ready ' AS BLOB) || substr(data, 14)
        WHERE path = '$product\\MessageEntry';"
huge=$(peak_after_show)
stored=$(sqlite3 "$store" "SELECT length(data) FROM vals WHERE name = 'MessageEntry'")
echo "peak RSS after start and first show: $plain MiB; with a $megabytes MB Timer message: $huge MiB"
echo "the Timer message in the store afterwards: $stored bytes"
