#!/usr/bin/env bash
# The Wayland tier: the built program on sway (headless backend, software rendering, XWayland on)
# with a private D-Bus session bus and swaybar as the tray host. wl-copy and a data-control helper
# copy, the store is read with sqlite3, wl-paste reads what the program serves, busctl looks at the
# tray, xdotool clicks the program's windows on XWayland.
#   run.sh PROGRAM WLOFFER
# sway refuses to run as root: as root, the tier runs as the unprivileged user lumarick-e2e
# (created on first use) from a copy of the two programs it can read.
set -uo pipefail

if (($# != 2)); then
    echo "usage: $0 PROGRAM WLOFFER" >&2
    exit 2
fi
program=$(realpath "$1")
helper=$(realpath "$2")
self=$(realpath "$0")

if ((EUID == 0)); then
    user=lumarick-e2e
    if ! id -u "$user" >/dev/null 2>&1; then
        useradd --system --user-group --create-home --home-dir "/var/lib/$user" --shell /usr/sbin/nologin "$user" ||
            { echo "wayland tier: cannot create the user $user" >&2; exit 1; }
    fi
    stage=$(mktemp -d /tmp/lumarick-wayland.XXXXXX)
    chmod 755 "$stage"
    install -m 755 "$program" "$stage/lumarick"
    install -m 755 "$helper" "$stage/wloffer"
    install -m 755 "$self" "$stage/run.sh"
    runuser -u "$user" -- "$stage/run.sh" "$stage/lumarick" "$stage/wloffer"
    status=$?
    rm -rf "$stage"
    exit $status
fi

root=$(mktemp -d /tmp/lumarick-sway.XXXXXX)
mkdir -p "$root/runtime" "$root/home" "$root/config" "$root/xdg" "$root/logs"
chmod 700 "$root/runtime"
pids=()
cleanup() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null
    done
    sleep 0.5
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    rm -rf "$root"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
pass() {
    echo "passed: $*"
}
show_logs() {
    local log
    for log in "$root"/logs/*.log; do
        echo "--- $(basename "$log") (last lines)"
        tail -n 20 "$log"
    done
}

# wait_for SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
wait_for() {
    local limit=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) > limit)) && return 1
        sleep 0.05
    done
}

export HOME=$root/home XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/xdg
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# The private session bus.
dbus-daemon --session --nofork --address="unix:path=$root/runtime/bus" >"$root/logs/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/bus
wait_for 10 test -S "$root/runtime/bus" || { echo "no session bus"; exit 1; }

cat >"$root/sway.conf" <<CONF
output * resolution 1280x800
xwayland enable
exec env | grep -E '^(DISPLAY|WAYLAND_DISPLAY)=' >"$root/sway.env.part" && mv "$root/sway.env.part" "$root/sway.env"
bar {
    swaybar_command swaybar
    status_command true
    tray_output *
}
CONF
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$root/sway.conf" \
    >"$root/logs/sway.log" 2>&1 &
pids+=($!)
if ! wait_for 30 test -s "$root/sway.env"; then
    echo "sway did not start"
    show_logs
    exit 1
fi
# shellcheck disable=SC1091
set -a && . "$root/sway.env" && set +a
echo "sway runs: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=${DISPLAY:-}"

store=$root/config/Quorvel/Lumarick.sqlite3
# clip_entry N: the stored text of Clip-List slot N.
clip_entry() {
    sqlite3 "file:$store?mode=ro" \
        "SELECT CAST(data AS TEXT) FROM vals WHERE path='Software\\Quorvel\\Lumarick\\ClipEntry$1' AND name='ClipEntry$1'" \
        2>/dev/null | tr -d '\0'
}
entry_is() { [[ "$(clip_entry "$1")" == "$2" ]]; }
store_has() { sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM vals WHERE instr(data, CAST('$1' AS BLOB)) > 0" 2>/dev/null | grep -qv '^0$'; }

launch() {
    "$program" >>"$root/logs/lumarick.log" 2>&1 &
    lumarick=$!
    pids+=("$lumarick")
}
copy() { wl-copy -- "$1"; }

launch
# The program is ready once its tray icon is registered (the first start also opens the help window).
tray_registered() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null | grep -q "$1"
}
if wait_for 30 tray_registered ":"; then
    pass "the tray icon is registered with swaybar's watcher"
else
    fail "no tray icon registered"
fi
busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>&1 | head -3

# 1. A copy while the program sits in the tray reaches the store.
copy "copied on wayland"
if wait_for 10 entry_is 0 "copied on wayland"; then
    pass "wl-copy recorded"
else
    fail "wl-copy not recorded: slot 0 holds '$(clip_entry 0)'"
fi

# 2. Three copies and the first again: newest first, no duplicate.
for text in first second third first; do
    copy "$text"
    wait_for 10 entry_is 0 "$text" || fail "'$text' not recorded"
done
if [[ "$(clip_entry 0),$(clip_entry 1),$(clip_entry 2),$(clip_entry 3)" == "first,third,second,copied on wayland" ]]; then
    pass "newest first, no duplicate"
else
    fail "order: $(clip_entry 0),$(clip_entry 1),$(clip_entry 2),$(clip_entry 3)"
fi

# 3. A source that never writes: the next copy still arrives within half a second.
"$helper" silent >"$root/logs/wloffer-silent.log" 2>&1 &
silent=$!
pids+=("$silent")
wait_for 10 grep -q owned "$root/logs/wloffer-silent.log" || fail "the silent helper did not take the clipboard"
sleep 0.1
copy "after the silent one"
start=$(date +%s%N)
if wait_for 10 entry_is 0 "after the silent one"; then
    took=$((($(date +%s%N) - start) / 1000000))
    if ((took <= 500)); then pass "copy after a silent source recorded in $took ms"; else fail "copy after a silent source took $took ms"; fi
else
    fail "copy after a silent source never recorded"
fi
kill "$silent" 2>/dev/null

# 4. A password manager's secret never reaches the store.
"$helper" secret "hunter2-wayland" >"$root/logs/wloffer-secret.log" 2>&1 &
secret=$!
pids+=("$secret")
wait_for 10 grep -q owned "$root/logs/wloffer-secret.log" || fail "the secret helper did not take the clipboard"
sleep 1
copy "after the secret"
wait_for 10 entry_is 0 "after the secret" || fail "copy after the secret not recorded"
if store_has "hunter2-wayland" || grep -qa "hunter2-wayland" "$store"*; then
    fail "the secret is in the store file"
else
    pass "secret not stored"
fi
kill "$secret" 2>/dev/null

# 5. Our own write is served to Wayland programs without any focus: "Clear Board" from the tray
# menu goes through the same source as a double-click; here the text we serve after the secret.
if [[ "$(timeout 5 wl-paste --no-newline 2>/dev/null)" == "after the secret" ]]; then
    pass "wl-paste reads the clipboard"
else
    fail "wl-paste read '$(timeout 5 wl-paste --no-newline 2>&1)'"
fi

# 6. SIGKILL in the middle of fast copies: the store stays a whole database.
for n in $(seq 1 30); do
    copy "fast $n"
    ((n == 20)) && kill -9 "$lumarick"
done
wait "$lumarick" 2>/dev/null
if [[ "$(sqlite3 "file:$store?mode=ro" 'PRAGMA integrity_check' 2>&1)" == ok ]] && [[ -n "$(clip_entry 0)" ]]; then
    pass "store whole after SIGKILL (slot 0: $(clip_entry 0))"
else
    fail "store damaged after SIGKILL: $(sqlite3 "file:$store?mode=ro" 'PRAGMA integrity_check' 2>&1 | head -3)"
fi

if ((failures)); then
    show_logs
    echo "wayland tier: $failures FAILED"
    exit 1
fi
echo "wayland tier: all passed"
