#!/usr/bin/env bash
# Clipboard benchmark on Wayland: the built program on sway (headless, see scripts/sway-session.sh),
# with --kwin on KWin (virtual backend, see scripts/kwin-session.sh), or with --mutter on mutter
# (headless, no tray host, the program's X11 reader on XWayland; see scripts/mutter-session.sh), with
# wl-copy owning the clipboard, the store read with sqlite3.
# Measures the idle cost with a short and with a 1 MB text on the clipboard, the time from a copy to
# the text in the store, and a 20 MB text (memory growth, and the longest stall of the user-interface
# thread: x11probe pings the main window, which runs on XWayland, every 5 ms).
#   bench/wayland-clipboard.sh [--kwin|--mutter] [IDLE_SECONDS]   (default 60); as root it runs as the test user
set -uo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${SWAY_SESSION_SCRIPT:-}${KWIN_SESSION_SCRIPT:-}${MUTTER_SESSION_SCRIPT:-}" ]]; then
    desktop=sway
    case "${1:-}" in
        --kwin) desktop=kwin && shift ;;
        --mutter) desktop=mutter && shift ;;
    esac
    scripts/bootstrap.sh >/dev/null
    scripts/build.sh --target lumarick --target x11probe --target mutterseat --target traywatcher >/dev/null ||
        exit 1
    lumarick=$PWD/build/src/lumarick
    probe=$PWD/build/tests/e2e/x11probe
    seat=$PWD/build/tests/e2e/mutterseat
    watcher=$PWD/build/tests/e2e/traywatcher
    if [[ "$desktop" == kwin ]]; then
        source scripts/kwin-session.sh
        kwin_unprivileged "$lumarick" "$probe" "$watcher" -- "${1:-60}" # returns here when not root
        KWIN_SESSION_SCRIPT=$PWD/scripts/kwin-session.sh exec "$(realpath "$0")" "$lumarick" "$probe" \
            "$watcher" "${1:-60}"
    fi
    if [[ "$desktop" == mutter ]]; then
        source scripts/mutter-session.sh
        mutter_unprivileged "$lumarick" "$probe" "$seat" -- "${1:-60}" # returns here when not root
        MUTTER_SESSION_SCRIPT=$PWD/scripts/mutter-session.sh exec "$(realpath "$0")" "$lumarick" "$probe" \
            "$seat" "${1:-60}"
    fi
    source scripts/sway-session.sh
    sway_unprivileged "$lumarick" "$probe" -- "${1:-60}" # returns here when not root
    SWAY_SESSION_SCRIPT=$PWD/scripts/sway-session.sh exec "$(realpath "$0")" "$lumarick" "$probe" "${1:-60}"
fi
lumarick=$1
probe=$2
seat=""
if [[ -n "${KWIN_SESSION_SCRIPT:-}" ]]; then
    source "$KWIN_SESSION_SCRIPT"
    watcher=$3
    idle=${4:-60}
    session_start() { kwin_session_start "$watcher" && session_dir=$KWIN_SESSION_DIR; }
    session_stop() { kwin_session_stop; }
    session_wait() { kwin_wait "$@"; }
elif [[ -n "${MUTTER_SESSION_SCRIPT:-}" ]]; then
    source "$MUTTER_SESSION_SCRIPT"
    seat=$3
    idle=${4:-60}
    session_start() { mutter_session_start "$seat" && session_dir=$MUTTER_SESSION_DIR; }
    session_stop() { mutter_session_stop; }
    session_wait() { mutter_wait "$@"; }
else
    source "$SWAY_SESSION_SCRIPT"
    idle=${3:-60}
    session_start() { sway_session_start && session_dir=$SWAY_SESSION_DIR; }
    session_stop() { sway_session_stop; }
    session_wait() { sway_wait "$@"; }
fi

pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    session_stop
}
trap cleanup EXIT
session_start || exit 1
store=$XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3
now_ms() { echo $(($(date +%s%N) / 1000000)); }
top() {
    sqlite3 "file:$store?mode=ro" \
        "SELECT substr(CAST(data AS TEXT), 1, 40) FROM vals WHERE path='Software\\Quorvel\\Lumarick\\ClipEntry0' AND name='ClipEntry0'" \
        2>/dev/null | tr -d '\0'
}
top_is() { [[ "$(top)" == "$1" ]]; }
start_program() {
    "$lumarick" >>"$session_dir/logs/lumarick.log" 2>&1 &
    pid=$!
    sleep 3
}
stop_program() {
    kill -INT "$pid"
    wait "$pid"
    pid=""
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# switches: "TID COUNT" for each thread. A thread that ends takes its count along, so the idle cost
# below sums only the threads that live through the whole window (and says when one did not).
switches() {
    local task
    for task in /proc/"$pid"/task/*; do
        echo "${task##*/} $(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status" 2>/dev/null)"
    done
}
switches_since() {
    switches | awk -v before="$1" 'BEGIN {
            n = split(before, lines, "\n")
            for (i = 1; i <= n; i++) { split(lines[i], f, " "); start[f[1]] = f[2] }
        }
        ($1 in start) { sum += $2 - start[$1]; kept++ }
        END { print sum + 0, length(start) - kept }'
}
idle_cost() {
    # Past the emptying of the store's journal 10 s after the copy's save: it belongs to the copy.
    sleep 12
    local t0 s0
    t0=$(ticks)
    s0=$(switches)
    sleep "$idle"
    local counts
    read -r -a counts < <(switches_since "$s0")
    local ended=""
    ((counts[1])) && ended=" (${counts[1]} thread(s) ended in the window, not counted)"
    echo "$(((($(ticks) - t0) * 10 * 60) / idle)) ms CPU, $(((counts[0] * 60) / idle)) context switches per minute$ended"
}

start_program
stop_program
sqlite3 "$store" "INSERT OR REPLACE INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))"
start_program
echo "threads: $(ls /proc/$pid/task | wc -l)"
main_window() { xdotool search --onlyvisible --name '^Lumarick$' 2>/dev/null | head -1; }
main_shown() { [[ -n "$(main_window)" ]]; }
if [[ -n "$seat" ]]; then
    # No tray host on mutter: after its wait for one, the program shows the main window and a message
    # saying so. Return closes the message, Escape minimises the window, as a user there would.
    dialog_shown() { xdotool search --onlyvisible --name '^Lumarick$' 2>/dev/null | sed -n 2p | grep -q .; }
    session_wait 15 dialog_shown || echo "no message about the missing tray"
    sleep 0.5
    mutter_keys Return
    sleep 0.5
    mutter_keys Escape
    minimised() { xprop -id "$(main_window)" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
    session_wait 10 minimised || echo "the main window did not minimise"
fi

wl-copy "a short text" >/dev/null 2>&1
session_wait 10 top_is "a short text"
echo "idle, short text on the clipboard: $(idle_cost)"

head -c 1000000 /dev/zero | tr '\0' 'm' >"$session_dir/1mb"
wl-copy <"$session_dir/1mb" >/dev/null 2>&1
session_wait 10 top_is "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"
echo "idle, 1 MB text on the clipboard: $(idle_cost)"

# From the start of wl-copy to the text in the store, polled every 2 ms through one read-only connection.
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, subprocess, sys, time
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
def top():
    row = db.execute("SELECT data FROM vals WHERE path='Software\\Quorvel\\Lumarick\\ClipEntry0' "
                     "AND name='ClipEntry0'").fetchone()
    return bytes(row[0]).rstrip(b"\0").decode() if row else None
times = []
for n in range(50):
    text = f"copy number {n}"
    start = time.monotonic()
    subprocess.run(["wl-copy", text], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while top() != text and time.monotonic() - start < 10:
        time.sleep(0.002)
    times.append((time.monotonic() - start) * 1000)
    time.sleep(0.2)
times.sort()
print(f"copy -> store, 50 copies (wl-copy included): p50 {times[24]:.0f} ms, p95 {times[47]:.0f} ms")
PY

# The main window shown once (through the tray item, on mutter with --show), so that there
# is an XWayland window to ping.
if [[ -n "$seat" ]]; then
    item="none, --show"
    "$lumarick" --show
else
    # The watcher's entry is the item's bus name, with its object path after it on KWin.
    item=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems | grep -o '"[^"]*"' | tr -d '"' | head -1)
    item=${item%%/*}
    dbus-send --session --print-reply --dest="$item" /StatusNotifierItem org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null
fi
session_wait 10 main_shown
window=$(main_window)
[[ -n "$window" ]] || echo "no main window to ping (tray item: $item)"
head -c 20000000 /dev/zero | tr '\0' 'w' >"$session_dir/20mb"
rss_before=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
echo 5 >/proc/$pid/clear_refs
"$probe" ping-stall "$pid" 6000 "$window" >"$session_dir/pings" &
ping=$!
sleep 1
start=$(now_ms)
wl-copy <"$session_dir/20mb" >/dev/null 2>&1
session_wait 30 top_is "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
stored=$(($(now_ms) - start))
wait "$ping"
peak=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
echo "20 MB text: in the store after $stored ms (polled every 50 ms); peak RSS growth $(((peak - rss_before) / 1024)) MB;" \
    "UI thread pings: $(cat "$session_dir/pings")"
stop_program
