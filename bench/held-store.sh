#!/usr/bin/env bash
# Held-store benchmark: another program (the sqlite3 shell) keeps BEGIN EXCLUSIVE on the store file
# while the user copies texts and changes a setting. Measures the longest stall of the user-interface
# thread (_NET_WM_PING through x11probe) and checks that every copy and the setting reach the store
# once the other program lets go.
#   bench/held-store.sh [ROUNDS] [HOLD_SECONDS]      (defaults 3 rounds, 5 s)
# LUMARICK_BENCH_PROGRAM runs another build of the program (an older one, to compare) in place of
# the one this script builds.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
hold=${2:-5}

source bench/x11-bench.sh
bench_x11_start
bench_first_start

bench_start_program
/usr/bin/python3 bench/held_store_measure.py "$pid" "$store" "$probe" "$rounds" "$hold"
bench_stop_program
