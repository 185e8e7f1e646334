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
# A first start makes the store; then the start-help window is turned off, as for everyday starts.
start_program
stop_program
sqlite3 "$store" "INSERT OR REPLACE INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))"

start_program
/usr/bin/python3 bench/held_store_measure.py "$pid" "$store" "$probe" "$rounds" "$hold"
stop_program
