#!/usr/bin/env bash
# Ending benchmark: the wall time from the request to end until the process has ended, with full lists
# (101 Clip- and Pad-List entries of 16362 characters, 101 tasks), once with the start-help window open
# and once without it. The requests: SIGINT (as a terminal or a session manager sends it), "E&xit
# Lumarick" in the tray menu (timed from the key "x"), and SIGTERM answered with "OK" on its message
# (timed from the key Return). Every run starts the built program on a fresh copy of the store; the
# script prints the median of RUNS runs of each.
#   bench/ending.sh [RUNS] [x11|wayland]   (defaults 10, x11)
# x11: a private Xvfb with openbox and trayer (scripts/x11-session.sh); the program is ended once its
# tray icon is embedded and it has settled for 1.5 s; one more SIGINT case first closes the start-help
# window and shows the main window. wayland: sway headless (scripts/sway-session.sh), run as the test
# user when started as root; the program is ended 3 s after its start; the message is answered on
# XWayland; no tray-menu case (the menu of the StatusNotifierItem is not driven here).
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${ENDING_RUNS:-${1:-10}}
where=${ENDING_ON:-${2:-x11}}

if [[ -z "${SWAY_SESSION_SCRIPT:-}" ]]; then
    scripts/bootstrap.sh >/dev/null
    scripts/build.sh --target lumarick --target x11probe >/dev/null || exit 1
    lumarick=$PWD/build/src/lumarick
    probe=$PWD/build/tests/e2e/x11probe
    if [[ "$where" == wayland ]]; then
        source scripts/sway-session.sh
        export ENDING_RUNS=$runs ENDING_ON=$where
        sway_unprivileged "$lumarick" "$probe" # returns here when not root
        SWAY_SESSION_SCRIPT=$PWD/scripts/sway-session.sh exec "$(realpath "$0")" "$lumarick" "$probe"
    fi
else
    lumarick=$1
    probe=$2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-ending-XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    if [[ "$where" == wayland ]]; then sway_session_stop; else x11_session_stop; fi
    rm -rf "$work"
}
trap cleanup EXIT

if [[ "$where" == wayland ]]; then
    source "$SWAY_SESSION_SCRIPT"
    sway_session_start || exit 1
else
    source scripts/x11-session.sh
    x11_session_start "$probe" || exit 1
fi

# A store with all three lists at their maximum, as a later start of this version finds it.
full=$work/full.sqlite3
sqlite3 "$full" <<'SQL'
CREATE TABLE keys(path TEXT PRIMARY KEY);
CREATE TABLE vals(path TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(path, name));
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 100),
  s(section, name, data) AS (
    SELECT 'ClipEntry' || i, 'ClipEntry' || i, substr(hex(randomblob(8181)), 1, 16362) FROM n
    UNION ALL SELECT 'PermEntry' || i, 'PermEntry' || i, substr(hex(randomblob(8181)), 1, 16362) FROM n
    UNION ALL SELECT 'ToDoEntry' || i, 'ToDoEntry' || i, 'task ' || i FROM n
    UNION ALL SELECT 'ToDoEntry' || i, 'Check', 'False' FROM n
    UNION ALL VALUES ('Intern', 'ClipEntriesMax', '100'), ('Intern', 'PermEntriesMax', '100'),
      ('Intern', 'ToDoEntriesMax', '100'), ('Extern', 'LumarickVMajor', '3'),
      ('Extern', 'LumarickVMinor', '20'))
INSERT INTO vals SELECT 'Software\Quorvel\Lumarick\' || section, name, 1, CAST(data AS BLOB) FROM s;
INSERT INTO keys VALUES ('Software'), ('Software\Quorvel'), ('Software\Quorvel\Lumarick');
INSERT OR IGNORE INTO keys SELECT DISTINCT path FROM vals;
SQL
quiet=$work/quiet.sqlite3
cp "$full" "$quiet"
sqlite3 "$quiet" "INSERT INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))"

# timed_end COMMAND...: runs the command that asks the program to end (in the background, so that the
# wait below has begun before the program can be gone) and sets elapsed to the milliseconds from its
# start to the end of the process. Fails when the process is still running 5 s later: a key went astray.
timed_end() {
    local guard asker found t0 t1
    sleep 5 &
    guard=$!
    # Microseconds of the wall clock, read without starting a process: date(1) takes ~10 ms here.
    t0=${EPOCHREALTIME/[.,]/}
    "$@" &
    asker=$!
    wait -n -p found "$pid" "$guard"
    t1=${EPOCHREALTIME/[.,]/}
    wait "$asker"
    [[ "$found" == "$pid" ]] || return 1
    kill "$guard" 2>/dev/null
    wait "$guard" 2>/dev/null
    elapsed=$(((t1 - t0) / 1000))
}

# one_run SEED [MODE]: prints the milliseconds from the request to end to the end of the process.
# MODE (X11 only but for term): shown closes the start-help window with Escape and shows the main window
# from the tray icon first, so that every page has been built, then sends SIGINT; menu picks "E&xit
# Lumarick" from the tray menu; term sends SIGTERM and answers its message with Return. Without MODE,
# SIGINT.
one_run() {
    local seed=$1 mode=${2:-} dir=$work/run icon help message try elapsed=""
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/xdg" "$dir/runtime"
    mkdir -p -m 700 "$dir/config/Quorvel"
    chmod 700 "$dir/runtime"
    install -m 600 "$seed" "$dir/config/Quorvel/Lumarick.sqlite3"
    if [[ "$where" == wayland ]]; then
        # The session's runtime folder holds the compositor's socket and the bus.
        HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_CONFIG_DIRS=$dir/xdg \
            "$lumarick" >>"$work/lumarick.log" 2>&1 &
        pid=$!
        sleep 3
    else
        HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_CONFIG_DIRS=$dir/xdg XDG_RUNTIME_DIR=$dir/runtime \
            "$lumarick" >>"$work/lumarick.log" 2>&1 &
        pid=$!
        icon=$("$probe" tray-icon "$pid" 30) || { echo "ending: no tray icon" >&2; return 1; }
        if [[ "$mode" == shown ]]; then
            help=$(timeout 20 xdotool search --sync --pid "$pid" --name 'General Starting' | head -1)
            xdotool windowactivate --sync "$help" key Escape
            sleep 0.5
            xdotool mousemove --window "$icon" 11 11 mousedown 1 mouseup 1
        fi
        sleep 1.5
    fi
    case "$mode" in
    menu)
        # Two right presses within the double-click time open no menu; a retry comes seconds later.
        for try in 1 2 3; do
            xdotool mousemove --window "$icon" 11 11 mousedown 3 mouseup 3
            sleep 0.4 # the menu takes the keyboard once it is mapped
            timed_end xdotool key x && break
            echo "ending: \"x\" did not end the program, again" >&2
        done
        ;;
    term)
        kill -TERM "$pid"
        message=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" \
            --name '^Lumarick terminated by Task Manager$' | head -1)
        [[ -n "$message" ]] || { echo "ending: no message after SIGTERM" >&2; return 1; }
        for try in 1 2 3; do
            # Not --sync: the window manager may leave _NET_ACTIVE_WINDOW unset for the message, and
            # xdotool then waits for seconds. It also warns of properties the window lacks. Whether
            # Return reached the message is told by the ending itself.
            xdotool windowactivate "$message" 2>/dev/null
            sleep 0.3
            timed_end xdotool key Return && break
            echo "ending: Return did not end the program, again" >&2
        done
        ;;
    *) timed_end kill -INT "$pid" || echo "ending: still running 5 s after SIGINT" >&2 ;;
    esac
    [[ -n "$elapsed" ]] || return 1
    pid=""
    echo "$elapsed"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
    local name=$1 out=$work/times.txt i
    : >"$out"
    for ((i = 0; i < runs; i++)); do
        one_run "${@:2}" >>"$out" || exit 1
    done
    printf '%-48s median %5s ms   min %5s   max %5s   (%s runs)\n' "$name" "$(median <"$out")" \
        "$(sort -n "$out" | head -1)" "$(sort -n "$out" | tail -1)" "$(wc -l <"$out")"
}

echo "Ending on $where, $(nproc) cores, full lists, from the request to the end of the process:"
measure "SIGINT, start-help window open" "$full"
measure "SIGINT, no start-help window" "$quiet"
if [[ "$where" == x11 ]]; then
    measure "SIGINT, start help closed, main shown" "$full" shown
    measure "E&xit in the tray menu, start-help window open" "$full" menu
    measure "E&xit in the tray menu, no start-help window" "$quiet" menu
fi
measure "SIGTERM and OK, start-help window open" "$full" term
measure "SIGTERM and OK, no start-help window" "$quiet" term
