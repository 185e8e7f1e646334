#!/usr/bin/env bash
# The Wayland tier: the built program on sway (headless backend, software rendering, XWayland on)
# with a private D-Bus session bus and swaybar as the tray host. wl-copy and a data-control helper
# copy, the store is read with sqlite3, wl-paste reads what the program serves, dbus-send looks at the
# tray, xdotool clicks and types into the program's windows and menu on XWayland.
#   run.sh PROGRAM WLOFFER READER_TESTS
# READER_TESTS (the reader on its own against the compositor) runs first, then the program's cases.
# sway refuses to run as root: as root, the tier runs as the unprivileged user lumarick-e2e
# (created on first use) from copies of the three programs (see scripts/sway-session.sh).
set -uo pipefail

# The session's helpers: beside this script in the source tree, or handed over by sway_unprivileged;
# the tiers' library and the XWayland windows' finders come with them.
source "${SWAY_SESSION_SCRIPT:-$(dirname "$(realpath "$0")")/../../../scripts/sway-session.sh}"
source "$SESSION_LIB_DIR/tier.sh"
source "$SESSION_LIB_DIR/xwayland-windows.sh"
tier_arguments 3 "PROGRAM WLOFFER READER_TESTS" "$@"
sway_unprivileged "$1" "$2" "$3"
program=$(realpath "$1")
helper=$(realpath "$2")
reader_tests=$(realpath "$3")

cleanup() {
    end_pids
    sway_session_stop
}
trap cleanup EXIT
sway_session_start || exit 1
root=$SWAY_SESSION_DIR
echo "sway runs: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=${DISPLAY:-}"

# The cases that click and type into the program's windows use xdotool, which reaches them only on
# XWayland; with XWayland off they are Wayland windows, which native.sh drives.
xwayland_windows() { [[ -n "${DISPLAY:-}" ]]; }
not_here() { echo "not run without XWayland: $1"; }

if (cd "$root" && LUMARICK_WLOFFER=$helper timeout 120 "$reader_tests" 2>&1 | tee "$root/logs/reader-tests.log" |
    grep -E '^\[( +OK|  FAILED|  PASSED) '); then
    grep -q '^\[  PASSED  \]' "$root/logs/reader-tests.log" && ! grep -q '^\[  FAILED  \]' "$root/logs/reader-tests.log" ||
        fail "the reader's own tests"
else
    fail "the reader's own tests did not run"
fi

store=$root/config/Quorvel/Lumarick.sqlite3

launch
# The bus name of the tray item the program registered with swaybar's watcher (empty: none yet).
tray_item() { sway_tray_item "$lumarick"; }
if wait_for 30 tray_item >/dev/null; then
    pass "the tray icon is registered with swaybar's watcher as $(tray_item)"
else
    fail "no tray icon of the program registered with the watcher"
fi

# 1. A copy while the program sits in the tray reaches the store.
copy "copied on wayland"
if wait_for 10 entry_is 0 "copied on wayland"; then
    pass "wl-copy recorded"
else
    fail "wl-copy not recorded: slot 0 holds '$(clip_entry 0)'"
fi

# 2. Choosing an older row puts it on the clipboard through our own source: a Wayland program
# reads it. The window runs on XWayland, where xdotool can click and type.
copy "older row"
wait_for 10 entry_is 0 "older row" || fail "'older row' not recorded"
copy "newer row"
wait_for 10 entry_is 0 "newer row" || fail "'newer row' not recorded"
if xwayland_windows; then
    if wait_for 10 help_shown; then
        # The first start's help window has the focus.
        wait_for 10 is_active "$(help_window)"
        xdotool key Escape
        wait_for 10 help_gone || fail "Escape left the help window open"
    fi
    bus --dest="$(tray_item)" /StatusNotifierItem org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null
    if wait_for 10 main_shown; then
        main=$(main_window)
        wait_for 10 is_active "$main" || echo "note: the main window is not active"
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$main")"
        # With three rows, a click into the Clip-List's empty lower part (above the length line) gives
        # it the focus; Return on the second row runs what a double-click on it runs.
        xdotool mousemove --window "$main" $((WIDTH - 40)) $((HEIGHT - 60)) click 1
        sleep 0.3
        xdotool key Home Down Return
        if wait_for 5 pastes "older row"; then
            pass "the chosen older row is on the Wayland clipboard (wl-paste)"
        else
            fail "wl-paste read '$(timeout 3 wl-paste --no-newline 2>&1)' after choosing the older row"
        fi
    else
        fail "the tray item's Activate showed no main window"
    fi
else
    # The first start's help window closed as by its close box, so that, as above, no window of
    # the program has the focus for the cases that follow.
    sleep 1
    swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)" "[pid=$lumarick] kill" >/dev/null
    # A Wayland window takes no clicks from xdotool: the command line chooses the row as a double
    # click on it does.
    if "$program" --copy clip 1 && wait_for 5 pastes "older row"; then
        pass "the older row chosen with --copy is on the Wayland clipboard (wl-paste)"
    else
        fail "wl-paste read '$(timeout 3 wl-paste --no-newline 2>&1)' after choosing the older row"
    fi
fi

# 3. Three copies and the first again: newest first, no duplicate.
for text in first second third first; do
    copy "$text"
    wait_for 10 entry_is 0 "$text" || fail "'$text' not recorded"
done
if [[ "$(clip_entry 0),$(clip_entry 1),$(clip_entry 2),$(clip_entry 3)" == "first,third,second,older row" ]]; then
    pass "newest first, no duplicate"
else
    fail "order: $(clip_entry 0),$(clip_entry 1),$(clip_entry 2),$(clip_entry 3)"
fi

# 3a. Two copies 20 ms apart, as a user name and then a password from a password manager's two
# buttons: both recorded, in order, in every trial.
case_copy_pairs

# 3b. "Clear &ClipBoard" from the tray menu (swaybar's right click: the item's ContextMenu, on which
# the program pops up its menu on XWayland) empties the Wayland clipboard: wl-paste finds no
# selection at all, and slot 0 is stored empty.
no_selection() {
    local out err status
    out=$(timeout 3 wl-paste --no-newline 2>"$root/logs/wl-paste.err")
    status=$?
    err=$(cat "$root/logs/wl-paste.err")
    [[ -z "$out" && $status == 1 && "$err" == "No selection" ]]
}
if xwayland_windows; then
    copy "to be cleared"
    wait_for 10 entry_is 0 "to be cleared" || fail "'to be cleared' not recorded"
    bus --dest="$(tray_item)" /StatusNotifierItem org.kde.StatusNotifierItem.ContextMenu int32:600 int32:400 >/dev/null
    if wait_for 10 tray_menu_shown; then
        # The menu takes the keyboard only after it is mapped.
        sleep 0.3
        xdotool key c
        wait_for 5 tray_menu_gone || fail "the tray menu stayed open after c"
        if wait_for 5 no_selection && wait_for 5 entry_is 0 ""; then
            pass "Clear ClipBoard from the tray menu: wl-paste finds no selection, slot 0 stored empty"
        else
            fail "after Clear ClipBoard: wl-paste printed '$(timeout 3 wl-paste --no-newline 2>&1)', slot 0 holds '$(clip_entry 0)'"
        fi
    else
        fail "the tray item's ContextMenu showed no menu"
    fi
else
    not_here "3b (Clear ClipBoard from the tray menu)"
fi

# 3c. Fast typing into the Clip tab's current-entry box while every core is busy: the clipboard
# follows the box key by key through our own source, and no offer of ours comes back as a copy, so
# the box, wl-paste and the stored rows end as typed with no other row.
if xwayland_windows; then
    typed=abcdefghijklmnopqrstuvwxyz0123
    row1=$(clip_entry 1)
    busy=()
    for _ in $(seq "$(nproc)"); do
        sh -c 'while :; do :; done' &
        busy+=("$!")
        pids+=("$!")
    done
    bus --dest="$(tray_item)" /StatusNotifierItem org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null
    if wait_for 10 main_shown; then
        main=$(main_window)
        wait_for 10 is_active "$main" || echo "note: the main window is not active"
        sleep 0.5
        wrong=0
        for delay in 1 4 8; do
            for start in X Y; do
                # Text0, the upper part of the Clip page.
                xdotool mousemove --window "$main" 170 150 click 1
                sleep 0.3
                xdotool key ctrl+a
                xdotool type "$start"
                xdotool type --delay "$delay" "$typed"
                sleep 0.5
                # Leaving the box stores the list.
                xdotool key Tab
                expected=$start$typed
                if ! wait_for 5 entry_is 0 "$expected" || ! pastes "$expected" || ! entry_is 1 "$row1"; then
                    wrong=$((wrong + 1))
                    echo "a key every $delay ms: slot 0 '$(clip_entry 0)', slot 1 '$(clip_entry 1)', wl-paste '$(timeout 3 wl-paste --no-newline 2>&1)'"
                fi
            done
        done
        if ((wrong == 0)); then
            pass "fast typing on a busy machine (1, 4 and 8 ms a key) ends as typed, with no other row"
        else
            fail "fast typing: $wrong of 6 rounds ended other than typed"
        fi
    else
        fail "the tray item's Activate showed no main window for the typing case"
    fi
    kill "${busy[@]}" 2>/dev/null
else
    not_here "3c (fast typing into the current-entry box)"
fi

# 4. A source that never writes: the next copy still arrives within half a second.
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

# 5. A password manager's secret never reaches the store.
case_secret "$helper" hunter2-wayland

# 6. A source offering 10000 forms: sway (libwayland 1.21) gives up sending to a clipboard reader
# whose buffer that many offer events fill, without closing its connection. The next copy must
# still arrive. The source goes before that copy: while its offer is the selection, sway sends it to
# every new clipboard client, wl-copy included, and cuts that one off the same way, so the copy
# itself would sometimes never happen.
"$helper" types 10000 "behind 10000 forms" >"$root/logs/wloffer-types.log" 2>&1 &
types=$!
pids+=("$types")
wait_for 10 grep -q owned "$root/logs/wloffer-types.log" || fail "the types helper did not take the clipboard"
sleep 0.5
kill "$types" 2>/dev/null
wait "$types" 2>/dev/null
copy "after 10000 forms"
if wait_for 15 entry_is 0 "after 10000 forms"; then
    pass "a copy after an offer of 10000 forms recorded"
else
    fail "a copy after an offer of 10000 forms not recorded within 15 s: slot 0 holds '$(clip_entry 0)'"
fi

# 7. The command line: a key bound with sway's bindsym runs `lumarick --toggle` (wtype presses it
# through a virtual keyboard, which sway's bindings see as any keyboard); `--copy clip 1` puts that
# entry on the clipboard, and a Wayland program reads it.
if xwayland_windows; then
    swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)" "bindsym F12 exec $program --toggle" >/dev/null ||
        fail "sway took no key binding"
    "$program" --show || fail "lumarick --show ended with status $?"
    wait_for 10 main_active || fail "--show: the main window is not shown with the focus"
    sleep 0.3
    wtype -k F12
    if wait_for 10 main_gone; then
        pass "the key bound in sway hid the shown and active window"
    else
        fail "the key bound in sway left the window shown"
    fi
    sleep 0.3
    wtype -k F12
    if wait_for 10 main_active; then
        pass "the key bound in sway showed the window with the focus"
    else
        fail "the key bound in sway did not show the window with the focus (shown: $(main_window))"
    fi
else
    not_here "7 (the key bound in sway shows and hides the window)"
fi
case_copy_clip_1

# 8. SIGKILL in the middle of fast copies: the store stays a whole database.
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

tier_end "wayland tier" "$root"
