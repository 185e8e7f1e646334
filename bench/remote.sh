#!/usr/bin/env bash
# The command line's speed, on a private Xvfb with openbox and trayer and a private session bus:
#   1. `lumarick --toggle` started -> the main window mapped and active, against a left press on the
#      tray icon -> the same, TRIES times each, taken in turns in one run (p50 and p95);
#   2. `lumarick --list` of a Clip-List of 100 entries of 16362 characters each, from the running
#      program and from the store with none running (p95 of TRIES).
# The window times come from x11probe, which starts the command and asks the X server every
# millisecond whether the window is viewable and active: a millisecond late at worst.
#   bench/remote.sh [TRIES]        (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
tries=${1:-30}

scripts/build.sh --target lumarick --target x11probe >/dev/null
probe=$PWD/build/tests/e2e/x11probe
lumarick=$PWD/build/src/lumarick

source scripts/x11-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-bench-XXXXXX")
pid=""
bus=""
cleanup() {
    # SIGTERM would wait for the answer to the Task Manager message; SIGINT ends quietly.
    [[ -n "$pid" ]] && kill -INT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [[ -n "$bus" ]] && kill "$bus" 2>/dev/null
    x11_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
x11_session_start "$probe"
mkdir -p "$work/home" "$work/config/Quorvel" "$work/xdg" "$work/runtime"
chmod 700 "$work/runtime" "$work/config/Quorvel"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime
dbus-daemon --session --nofork --address="unix:path=$work/runtime/bus" >/dev/null 2>&1 &
bus=$!
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/runtime/bus
for ((i = 0; i < 100; i++)); do
    [[ -S $work/runtime/bus ]] && break
    sleep 0.05
done

# A store with the start help off and a full Clip-List of 100 entries of 16362 characters.
store=$work/config/Quorvel/Lumarick.sqlite3
{
    echo "CREATE TABLE keys(path TEXT PRIMARY KEY);"
    echo "CREATE TABLE vals(path TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(path, name));"
    echo "INSERT INTO keys VALUES('Software\\Quorvel\\Lumarick\\Intern');"
    echo "INSERT INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern','StartHelp',1,CAST('No' AS BLOB));"
    echo "INSERT INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern','ClipEntriesMax',1,CAST('99' AS BLOB));"
    for ((n = 0; n < 100; n++)); do
        echo "INSERT INTO keys VALUES('Software\\Quorvel\\Lumarick\\ClipEntry$n');"
        echo "INSERT INTO vals VALUES('Software\\Quorvel\\Lumarick\\ClipEntry$n','ClipEntry$n',1,CAST(printf('%05d', $n) || substr(replace(hex(zeroblob(8200)), '00', 'ab'), 1, 16357) AS BLOB));"
    done
} | sqlite3 "$store"
chmod 600 "$store"

now() { date +%s%N; }
percentile() { # P: the P-th percentile (nearest rank) of the numbers on standard input
    grep -E "^[0-9]+$" | sort -n | awk -v p="$1" '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } r = int((p * NR + 99) / 100); if (r < 1) r = 1; print v[r] }'
}
# The main window is viewable and the active one.
active_main() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$main" ]] && ! hidden_main; }
hidden_main() { ! xwininfo -id "$main" 2>/dev/null | grep -q 'IsViewable'; }
# wait_ms START CONDITION: ms from START until CONDITION holds, polled; "timeout" after 10 s.
wait_ms() {
    local start=$1 deadline=$(($(now) + 10000000000))
    until "$2"; do
        if (($(now) > deadline)); then
            echo timeout
            return 0
        fi
    done
    echo $((($(now) - start) / 1000000))
}

list_p95() {
    local i start out=$work/list.txt
    : >"$out"
    for ((i = 0; i < tries; i++)); do
        start=$(now)
        "$lumarick" --list >/dev/null
        echo $((($(now) - start) / 1000000)) >>"$out"
    done
    percentile 95 <"$out"
}
offline_list=$(list_p95)

"$lumarick" >"$work/lumarick.log" 2>&1 &
pid=$!
icon=$("$probe" tray-icon "$pid" 30)
for ((i = 0; i < 200 && $("$lumarick" --list 2>/dev/null | wc -l) < 100; i++)); do sleep 0.1; done
running_list=$(list_p95)

# The main window, once: the first show builds it; it is the active window then.
main=""
xdotool mousemove --window "$icon" 11 11 mousedown 1 mouseup 1
for ((i = 0; i < 100; i++)); do
    main=$(xdotool getactivewindow 2>/dev/null || true)
    [[ -n "$main" && "$(xdotool getwindowname "$main" 2>/dev/null)" == Lumarick ]] && break
    sleep 0.1
done
: >"$work/toggle.txt"
: >"$work/tray.txt"
for ((i = 0; i < tries; i++)); do
    "$lumarick" --toggle
    wait_ms "$(now)" hidden_main >/dev/null
    sleep 0.6 # beyond the double-click time of the tray icon
    "$probe" until-active "$main" 10 -- "$lumarick" --toggle >>"$work/toggle.txt" || echo timeout >>"$work/toggle.txt"
    "$lumarick" --toggle
    wait_ms "$(now)" hidden_main >/dev/null
    sleep 0.6
    "$probe" until-active "$main" 10 -- xdotool mousemove --window "$icon" 11 11 mousedown 1 mouseup 1 \
        >>"$work/tray.txt" || echo timeout >>"$work/tray.txt"
done

printf '%-44s %6s %6s\n' "" p50 p95
printf '%-44s %6s %6s\n' "lumarick --toggle -> mapped and active, ms" "$(percentile 50 <"$work/toggle.txt")" "$(percentile 95 <"$work/toggle.txt")"
printf '%-44s %6s %6s\n' "tray icon press -> mapped and active, ms" "$(percentile 50 <"$work/tray.txt")" "$(percentile 95 <"$work/tray.txt")"
printf '%-44s %6s %6s\n' "lumarick --list, 100 x 16362 chars, running" "" "$running_list"
printf '%-44s %6s %6s\n' "lumarick --list, the same from the store" "" "$offline_list"
grep -c timeout "$work/toggle.txt" "$work/tray.txt" | grep -v ':0$' | sed 's/^/timeouts: /' || true
