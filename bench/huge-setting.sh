#!/usr/bin/env bash
# Huge-setting benchmark: another tool has written 100 MB into the Timer message ("MessageEntry").
# Measures the program's peak resident memory (VmHWM) once it has started on that store and shown
# its main window (the Timer page reads the message), against the same start on a store without it.
#   bench/huge-setting.sh [MEGABYTES]      (default 100)
# LUMARICK_BENCH_PROGRAM runs another build of the program (an older one, to compare).
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-100}

source bench/x11-bench.sh
bench_x11_start
product='Software\Quorvel\Lumarick'

# Started, its window shown from the tray icon, settled: the peak of the whole run so far.
peak_after_show() {
    bench_start_program
    local icon
    icon=$("$probe" tray-icon "$pid" 10)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + 5)) $((Y + 5)) click 1
    sleep 3
    awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"
    bench_stop_program
}

bench_first_start
plain=$(peak_after_show)

sqlite3 "$store" "INSERT OR IGNORE INTO keys VALUES('$product\\MessageEntry');
    INSERT OR REPLACE INTO vals VALUES('$product\\MessageEntry', 'MessageEntry', 1, zeroblob($megabytes * 1000000));
    UPDATE vals SET data = CAST('tea is ready ' AS BLOB) || substr(data, 14)
        WHERE path = '$product\\MessageEntry';"
huge=$(peak_after_show)
stored=$(sqlite3 "$store" "SELECT length(data) FROM vals WHERE name = 'MessageEntry'")
echo "peak RSS after start and first show: $plain MiB; with a $megabytes MB Timer message: $huge MiB"
echo "the Timer message in the store afterwards: $stored bytes"
