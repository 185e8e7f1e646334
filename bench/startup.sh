#!/usr/bin/env bash
# Start-up benchmark. On a private Xvfb with openbox and trayer it measures, for the minimal Qt tray
# program and for Lumarick, the wall time from exec until the tray icon is embedded, until the process
# is idle (at most one clock tick of CPU in 500 ms), and the resident memory (VmRSS) then.
# Every run gets a fresh HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS and XDG_RUNTIME_DIR. Lumarick is measured
# twice: on a fresh store (its first start, which opens the start-help window) and on a store where
# StartHelp is "No" (an everyday start). Prints the medians.
#   bench/startup.sh [RUNS]        (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}

scripts/bootstrap.sh >/dev/null
scripts/build.sh --bench --target lumarick --target minimal_tray --target x11probe >/dev/null
probe=$PWD/build/tests/e2e/x11probe
lumarick=$PWD/build/src/lumarick
minimal=$PWD/build/bench/minimal_tray

source scripts/x11-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-bench-XXXXXX")
trap 'x11_session_stop; rm -rf "$work"' EXIT
x11_session_start "$probe"

# one_run PROGRAM [SEED_STORE]: prints "embedded_ms=… idle_ms=… rss_kb=…"
one_run() {
    local program=$1 seed=${2:-} dir=$work/run
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/config" "$dir/xdg" "$dir/runtime"
    chmod 700 "$dir/runtime"
    if [[ -n "$seed" ]]; then
        mkdir -m 700 "$dir/config/Quorvel"
        install -m 600 "$seed" "$dir/config/Quorvel/Lumarick.sqlite3"
    fi
    HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_CONFIG_DIRS=$dir/xdg XDG_RUNTIME_DIR=$dir/runtime \
        "$probe" startup 60 -- "$program"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure NAME PROGRAM [SEED_STORE]: runs N times, prints one line of medians and keeps the idle and
# RSS medians in idle[NAME] and rss[NAME]
declare -A idle rss
measure() {
    local name=$1 out=$work/run.txt i embedded
    : >"$out"
    for ((i = 0; i < runs; i++)); do
        one_run "${@:2}" >>"$out"
    done
    embedded=$(sed -n 's/.*embedded_ms=\([0-9]*\).*/\1/p' "$out" | median)
    idle[$name]=$(sed -n 's/.*idle_ms=\([0-9]*\).*/\1/p' "$out" | median)
    rss[$name]=$(sed -n 's/.*rss_kb=\([0-9]*\).*/\1/p' "$out" | median)
    printf '%-26s %5d %13s %9s %9s\n' "$name" "$(wc -l <"$out")" "$embedded" "${idle[$name]}" "${rss[$name]}"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'
}

# A store whose start-help window is switched off: made by one real start, then StartHelp = "No".
seed=$work/seed.sqlite3
one_run "$lumarick" >/dev/null
cp "$work/run/config/Quorvel/Lumarick.sqlite3" "$seed"
sqlite3 "$seed" "INSERT OR IGNORE INTO keys(path) VALUES('Software\\Quorvel\\Lumarick\\Intern');
INSERT OR REPLACE INTO vals(path, name, type, data)
  VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB));"

echo "Start-up on $(nproc) cores, medians of $runs runs:"
printf '%-26s %5s %13s %9s %9s\n' program runs "embedded ms" "idle ms" "RSS kB"
measure "minimal tray program" "$minimal"
measure "lumarick, first start" "$lumarick"
measure "lumarick, StartHelp=No" "$lumarick" "$seed"
for name in "lumarick, first start" "lumarick, StartHelp=No"; do
    printf '%-26s time to idle %s x, RSS %s x the minimal program\n' "$name" \
        "$(ratio "${idle[$name]}" "${idle[minimal tray program]}")" \
        "$(ratio "${rss[$name]}" "${rss[minimal tray program]}")"
done
