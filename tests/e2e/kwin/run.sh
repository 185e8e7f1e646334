#!/usr/bin/env bash
# The KWin tier: the built program on KDE Plasma's compositor, KWin (virtual backend, QPainter
# compositing, XWayland on), with a private D-Bus session bus and, in place of a Plasma panel, the
# tests' own tray watcher. wl-copy and a data-control helper copy, the store is read with sqlite3,
# wl-paste reads what the program serves, dbus-send looks at the tray, xdotool types into the program's
# menu on XWayland, the command line speaks to the running program.
#   run.sh PROGRAM WLOFFER READER_TESTS TRAYWATCHER
# READER_TESTS (the reader on its own against the compositor) runs first, then the program's cases.
# As root, the tier runs as the unprivileged user lumarick-e2e (created on first use) from copies of
# the four programs (see scripts/kwin-session.sh). Without KWin it ends with status 77 (skipped).
set -uo pipefail

# The session's helpers: beside this script in the source tree, or handed over by kwin_unprivileged;
# the tiers' library and the XWayland windows' finders come with them.
source "${KWIN_SESSION_SCRIPT:-$(dirname "$(realpath "$0")")/../../../scripts/kwin-session.sh}"
source "$SESSION_LIB_DIR/tier.sh"
source "$SESSION_LIB_DIR/xwayland-windows.sh"
tier_arguments 4 "PROGRAM WLOFFER READER_TESTS TRAYWATCHER" "$@"
if ! command -v kwin_wayland >/dev/null; then
    echo "kwin tier skipped: kwin_wayland is not installed (Debian package kwin-wayland, see scripts/bootstrap.sh)"
    exit 77
fi
kwin_unprivileged "$1" "$2" "$3" "$4"
program=$(realpath "$1")
helper=$(realpath "$2")
reader_tests=$(realpath "$3")
watcher=$(realpath "$4")

cleanup() {
    end_pids
    kwin_session_stop
}
trap cleanup EXIT
kwin_session_start "$watcher" || exit 1
root=$KWIN_SESSION_DIR
echo "KWin runs: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=${DISPLAY:-}"

# wl-copy --primary refuses KWin 5.27 ("does not seem to support primary selection"): KWin's
# data-control device announces no primary selection until there is one, and wl-copy takes that for
# none at all. The test that needs it cannot set up its copy here.
(cd "$root" && LUMARICK_WLOFFER=$helper timeout 120 "$reader_tests" \
    --gtest_filter=-WaylandReaderTest.ThePrimarySelectionIsNotRecorded >"$root/logs/reader-tests.log" 2>&1)
grep -E '^\[( +OK|  FAILED|  PASSED) ' "$root/logs/reader-tests.log"
grep -q '^\[  PASSED  \]' "$root/logs/reader-tests.log" && ! grep -q '^\[  FAILED  \]' "$root/logs/reader-tests.log" ||
    fail "the reader's own tests"

store=$root/config/Quorvel/Lumarick.sqlite3
slots() {
    local n out=()
    for n in $(seq 0 $(($1 - 1))); do
        out+=("$(clip_entry "$n")")
    done
    (IFS=,; echo "${out[*]}")
}

# The bus name of the program's tray item, as registered with the watcher (its entries are the bus
# name and the object path); empty while there is none.
tray_item() {
    local item name
    for item in $(bus --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems | grep -o '"[^"]*"' | tr -d '"'); do
        name=${item%%/*}
        if [[ "$(bus --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
            "string:$name" | awk '/uint32/ {print $2}')" == "$lumarick" ]]; then
            echo "$name"
            return 0
        fi
    done
    return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }

launch
if wait_for 30 tray_item >/dev/null; then
    pass "the tray icon is registered with the watcher as $(tray_item)"
else
    fail "no tray icon of the program registered with the watcher"
fi
# The first start's help window: closed, so that the program sits in the tray.
if wait_for 10 help_shown; then
    # It takes the keyboard once it is active.
    wait_for 10 is_active "$(help_window)" || fail "the help window is not active"
    sleep 0.3
    xdotool key Escape
    wait_for 10 help_gone || fail "Escape left the help window open"
fi

# 1. Copies made while the program sits in the tray, 1.5 s and then 200 ms apart: each recorded,
# newest first.
for text in "slow 1" "slow 2" "slow 3"; do
    copy "$text"
    sleep 1.5
done
for text in "quick 1" "quick 2" "quick 3"; do
    copy "$text"
    sleep 0.2
done
expected="quick 3,quick 2,quick 1,slow 3,slow 2,slow 1"
if wait_for 10 entry_is 0 "quick 3" && [[ "$(slots 6)" == "$expected" ]]; then
    pass "copies 1.5 s and 200 ms apart recorded in order while in the tray"
else
    fail "copies 1.5 s and 200 ms apart: the slots hold '$(slots 6)', not '$expected'"
fi

# 2. Two copies 20 ms apart, as a user name and then a password from a password manager's two
# buttons: both recorded, in order, in every trial.
case_copy_pairs

# 3. A password manager's secret never reaches the store.
case_secret "$helper" hunter2-kwin

# 4. An image gives no text: it stands as the empty top entry, and stays on the clipboard (the
# program does not put a text of its own in its place).
printf '\211PNG\r\n\032\n not really a picture' >"$root/picture.png"
"$helper" image "$root/picture.png" >"$root/logs/wloffer-image.log" 2>&1 &
image=$!
pids+=("$image")
wait_for 10 grep -q owned "$root/logs/wloffer-image.log" || fail "the image helper did not take the clipboard"
if wait_for 10 entry_is 0 "" && entry_is 1 "after the secret" && sleep 1 &&
    timeout 3 wl-paste --list-types 2>/dev/null | grep -qx image/png && ! ended "$image"; then
    pass "an image: an empty top entry, the image still on the clipboard"
else
    fail "an image: slots '$(slots 2)', the clipboard offers '$(timeout 3 wl-paste --list-types 2>&1 | tr '\n' ' ')'"
fi
kill "$image" 2>/dev/null

# 5. "Clear &ClipBoard" from the tray menu. There is no panel to right-click: the item's ContextMenu
# is what a Plasma panel calls for an item without a menu of its own on the bus, and the program pops
# its menu up on XWayland, where xdotool types its key. The clear is shown by the store and by what
# the program itself holds (--print): KWin 5.27 sends a wl-paste started after the clear no
# selection event at all (readers already connected, like the program, do get the cleared state), so
# a fresh wl-paste waits until it is stopped instead of saying "No selection" as on sway. Either way
# it must read no text.
copy "to be cleared"
wait_for 10 entry_is 0 "to be cleared" || fail "'to be cleared' not recorded"
held_empty() { [[ -z "$("$program" --print clip 0 2>&1)" ]]; }
bus --dest="$(tray_item)" /StatusNotifierItem org.kde.StatusNotifierItem.ContextMenu int32:600 int32:400 >/dev/null
if wait_for 10 tray_menu_shown; then
    # The menu takes the keyboard only after it is mapped.
    sleep 0.3
    xdotool key c
    wait_for 5 tray_menu_gone || fail "the tray menu stayed open after c"
    if wait_for 5 entry_is 0 "" && held_empty; then
        pass "Clear ClipBoard from the tray menu: slot 0 stored empty, the program holds no text"
    else
        fail "after Clear ClipBoard: slot 0 '$(clip_entry 0)', --print clip 0 '$("$program" --print clip 0 2>&1)'"
    fi
    pasted=$(timeout 3 wl-paste --no-newline 2>"$root/logs/wl-paste.err")
    status=$?
    if [[ -z "$pasted" ]] && { ((status == 124)) || [[ $status == 1 && "$(cat "$root/logs/wl-paste.err")" == "No selection" ]]; }; then
        pass "after Clear ClipBoard a fresh wl-paste reads no text ($( ((status == 124)) && echo "no selection event within 3 s" || echo "No selection"))"
    else
        fail "after Clear ClipBoard wl-paste read '$pasted' (status $status, $(cat "$root/logs/wl-paste.err"))"
    fi
else
    fail "the tray item's ContextMenu showed no menu"
fi

# 6. The command line. --show brings the window up with the focus, --toggle hides it and shows it
# again, --list and --print give what the store holds, --copy serves an entry to Wayland programs,
# --quit ends the program with everything stored.
copy "listed last"
wait_for 10 entry_is 0 "listed last" || fail "'listed last' not recorded"
"$program" --show || fail "lumarick --show ended with status $?"
if wait_for 10 main_active; then
    pass "--show: the main window shown with the focus"
else
    fail "--show: the main window is not shown with the focus (shown: '$(main_window)', active: '$(xdotool getactivewindow 2>&1)')"
fi
sleep 0.3
"$program" --toggle || fail "lumarick --toggle ended with status $?"
if wait_for 10 main_gone; then
    pass "--toggle hid the shown and active window"
else
    fail "--toggle left the window shown"
fi
sleep 0.3
"$program" --toggle || fail "lumarick --toggle ended with status $?"
if wait_for 10 main_active; then
    pass "--toggle showed the window with the focus"
else
    fail "--toggle did not show the window with the focus (shown: '$(main_window)')"
fi
listed=$("$program" --list)
if [[ "$(head -2 <<<"$listed")" == "0"$'\t'"listed last"$'\n'"1"$'\t'"$(clip_entry 1)" ]]; then
    pass "--list: newest first, as stored"
else
    fail "--list printed '$(head -3 <<<"$listed")'"
fi
second=$("$program" --print clip 1)
if [[ -n "$second" && "$second" == "$(clip_entry 1)" ]] && "$program" --copy clip 1 && wait_for 10 pastes "$second"; then
    pass "lumarick --copy clip 1: wl-paste reads '$second'"
else
    fail "lumarick --copy clip 1: --print gave '$second', wl-paste read '$(timeout 3 wl-paste --no-newline 2>&1)'"
fi
copy "stored at the end"
wait_for 10 entry_is 0 "stored at the end" || fail "'stored at the end' not recorded"
if timeout 15 "$program" --quit && ended "$lumarick" && entry_is 0 "stored at the end"; then
    pass "--quit: the program has ended when it returns, the list stored"
else
    fail "--quit: the program $(ended "$lumarick" && echo ended || echo "still runs"), slot 0 '$(clip_entry 0)'"
fi
wait "$lumarick" 2>/dev/null

# 7. The compositor goes away while the program runs: XWayland ends with it, and the program, whose
# windows ran there, ends with status 1 (Qt: "The X11 connection broke"), storing its lists on the way
# out. A text typed into the Clip tab's current-entry box is stored only when the box is left, so it
# shows that the ending stored it.
launch
wait_for 30 tray_item >/dev/null || fail "no tray icon after the second start"
"$program" --show || fail "lumarick --show ended with status $?"
wait_for 10 main_active || fail "the main window is not active for the typing before KWin ends"
sleep 0.5
# Text0, the upper part of the Clip page.
xdotool mousemove --window "$(main_window)" 170 150 click 1
sleep 0.3
xdotool key ctrl+a
xdotool type "typed before KWin ends"
sleep 0.5
if pastes "typed before KWin ends" && ! entry_is 0 "typed before KWin ends"; then
    kill "$KWIN_SESSION_PID"
    if wait_for 15 ended "$lumarick"; then
        wait "$lumarick"
        status=$?
        if ((status == 1)) && [[ "$(sqlite3 "file:$store?mode=ro" 'PRAGMA integrity_check' 2>&1)" == ok ]] &&
            entry_is 0 "typed before KWin ends"; then
            pass "KWin ended: the program ended with status 1, the typed entry stored on the way out"
        else
            fail "KWin ended: the program ended with status $status, slot 0 '$(clip_entry 0)'"
        fi
    else
        fail "KWin ended, the program still runs 15 s later"
    fi
else
    fail "typing into the box: wl-paste read '$(timeout 3 wl-paste --no-newline 2>&1)', slot 0 '$(clip_entry 0)' (stored already?)"
fi

tier_end "kwin tier" "$root"
