#!/usr/bin/env bash
# Idle-cost benchmark. On a private Xvfb with openbox and trayer it starts the minimal Qt tray program
# and Lumarick (an everyday start: StartHelp = "No", main window hidden in the tray), waits until the
# tray icon is embedded and start-up has settled, and then counts for SECONDS seconds what the idle
# process costs: its context switches (voluntary and involuntary, summed over all its threads, from
# /proc/PID/task/*/status) and its CPU time (utime + stime of /proc/PID/stat). The figures are scaled
# to one minute; the script prints the medians of RUNS runs.
#   bench/idle.sh [RUNS] [SECONDS]        (defaults 3 and 60)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
seconds=${2:-60}
settle=5

scripts/bootstrap.sh >/dev/null
scripts/build.sh --bench --target lumarick --target minimal_tray --target x11probe >/dev/null
probe=$PWD/build/tests/e2e/x11probe
lumarick=$PWD/build/src/lumarick
minimal=$PWD/build/bench/minimal_tray
ticks_per_second=$(getconf CLK_TCK)

source scripts/x11-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-idle-XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill -INT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    x11_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
x11_session_start "$probe"

# fresh_env DIR [SEED_STORE]: a fresh HOME and XDG folders, with the store when given
fresh_env() {
    local dir=$1 seed=${2:-}
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/config" "$dir/xdg" "$dir/runtime"
    chmod 700 "$dir/runtime"
    if [[ -n "$seed" ]]; then
        mkdir -m 700 "$dir/config/Quorvel"
        install -m 600 "$seed" "$dir/config/Quorvel/Lumarick.sqlite3"
    fi
}

# counters PID: prints "<context switches of all threads> <CPU clock ticks>"
counters() {
    local p=$1 switches=0 n
    for n in $(cat /proc/"$p"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { print $2 }'); do
        switches=$((switches + n))
    done
    # Fields 14 and 15 of /proc/PID/stat, counted after the command name in brackets.
    local cpu
    cpu=$(sed 's/^.*) //' /proc/"$p"/stat | awk '{ print $12 + $13 }')
    echo "$switches $cpu"
}

# one_run PROGRAM [SEED_STORE]: prints "switches_per_min=… cpu_ms_per_min=… threads=…"
one_run() {
    local program=$1 seed=${2:-} dir=$work/run before after
    fresh_env "$dir" "$seed"
    # A background job of a script starts with SIGINT ignored; the programs end on it, so restore it.
    HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_CONFIG_DIRS=$dir/xdg XDG_RUNTIME_DIR=$dir/runtime \
        env --default-signal=INT "$program" >"$dir/out.log" 2>&1 &
    pid=$!
    "$probe" tray-icon "$pid" 30 >/dev/null
    sleep "$settle"
    before=$(counters "$pid")
    sleep "$seconds"
    after=$(counters "$pid")
    local threads
    threads=$(ls /proc/"$pid"/task | wc -l)
    kill -INT "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
    awk -v b="$before" -v a="$after" -v s="$seconds" -v hz="$ticks_per_second" -v t="$threads" 'BEGIN {
        split(b, x, " "); split(a, y, " ")
        printf "switches_per_min=%.0f cpu_ms_per_min=%.0f threads=%d\n",
            (y[1] - x[1]) * 60 / s, (y[2] - x[2]) * 1000 / hz * 60 / s, t
    }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
    local name=$1 out=$work/runs.txt i
    : >"$out"
    for ((i = 0; i < runs; i++)); do
        one_run "${@:2}" >>"$out"
    done
    printf '%-26s %5d %22s %16s %8s\n' "$name" "$(wc -l <"$out")" \
        "$(sed -n 's/.*switches_per_min=\([0-9]*\).*/\1/p' "$out" | median)" \
        "$(sed -n 's/.*cpu_ms_per_min=\([0-9]*\).*/\1/p' "$out" | median)" \
        "$(sed -n 's/.*threads=\([0-9]*\).*/\1/p' "$out" | median)"
}

# A store whose start-help window is switched off: made by one real start, then StartHelp = "No".
seed=$work/seed.sqlite3
fresh_env "$work/first"
HOME=$work/first/home XDG_CONFIG_HOME=$work/first/config XDG_CONFIG_DIRS=$work/first/xdg \
    XDG_RUNTIME_DIR=$work/first/runtime "$probe" startup 60 -- "$lumarick" >/dev/null
cp "$work/first/config/Quorvel/Lumarick.sqlite3" "$seed"
sqlite3 "$seed" "INSERT OR IGNORE INTO keys(path) VALUES('Software\\Quorvel\\Lumarick\\Intern');
INSERT OR REPLACE INTO vals(path, name, type, data)
  VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB));"

echo "Idle cost over ${seconds} s after start-up, per minute, on $(nproc) cores, medians of $runs runs:"
printf '%-26s %5s %22s %16s %8s\n' program runs "context switches/min" "CPU ms/min" threads
measure "minimal tray program" "$minimal"
measure "lumarick, in the tray" "$lumarick" "$seed"
