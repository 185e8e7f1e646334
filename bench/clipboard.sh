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

source bench/x11-bench.sh
bench_x11_start clipowner
clipowner=$PWD/build/tests/e2e/clipowner
bench_first_start

bench_start_program
/usr/bin/python3 bench/clipboard_measure.py running "$pid" "$store" "$probe" "$clipowner" "$idle"
bench_stop_program

# Both lists full: 100 entries of 16362 characters each, loaded at start.
/usr/bin/python3 bench/clipboard_measure.py fill "$store"
bench_start_program
/usr/bin/python3 bench/clipboard_measure.py full "$pid"
# The same after the window has been shown once from the tray: its widgets are built then.
icon=$("$probe" tray-icon "$pid" 10)
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + 5)) $((Y + 5)) click 1
sleep 3
awk '/^VmRSS/ { printf "both lists full, window shown: RSS %.1f MB\n", $2 / 1024 }' "/proc/$pid/status"
