#!/usr/bin/env bash
# The native Wayland tier: the built program with Wayland windows on sway (headless backend,
# software rendering), swaybar as the tray host, a private session bus. Twice: with XWayland on and
# QT_QPA_PLATFORM=wayland (a user who chose Wayland windows), and with sway's XWayland off and DISPLAY
# unset (a desktop with no X11 at all). swaymsg's tree shows which windows are open, whether they
# are Wayland windows and which has the focus; wtype types into the focused window; dbus-send
# presses the tray item; wl-copy copies and wl-paste reads what the program serves.
#   native.sh PROGRAM
# sway refuses to run as root: as root, the tier runs as the unprivileged user lumarick-e2e
# (created on first use) from a copy of the program (see scripts/sway-session.sh).
set -uo pipefail

# The session's helpers: beside this script in the source tree, or handed over by sway_unprivileged;
# the tiers' library comes with them.
source "${SWAY_SESSION_SCRIPT:-$(dirname "$(realpath "$0")")/../../../scripts/sway-session.sh}"
source "$SESSION_LIB_DIR/tier.sh"
tier_arguments 1 PROGRAM "$@"
sway_unprivileged "$1"
program=$(realpath "$1")

# The program's log must stay under this many lines in a whole session; it is shown, counted by
# line, either way. Sessions here write none: a stray warning passes, a flood (one for each key,
# window or copy) does not.
log_bound=5

cleanup() {
    end_pids
    kill "$keyboard" 2>/dev/null
    sway_session_stop
    # The next sway must make its own socket, not look for this one's.
    unset SWAYSOCK
}
trap cleanup EXIT

# The program's toplevel windows as sway sees them, one a line: shell (xdg_shell for a Wayland
# window, xwayland for an X11 one), whether it has the focus, and its title.
windows() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
pid = int(sys.argv[1])
def walk(node):
    if node.get("pid") == pid:
        print("%s\t%s\t%s" % (node.get("shell"), "focused" if node.get("focused") else "-", node.get("name")))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$lumarick"
}
# window TITLE: the line of the program's window with exactly this title (none: fails).
window() { windows | awk -F '\t' -v title="$1" '$3 == title {print; found = 1} END {exit !found}'; }
shown() { window "$1" >/dev/null; }
gone() { ! shown "$1"; }
focused() { [[ "$(window "$1" | cut -f2)" == focused ]]; }
wayland_window() { [[ "$(window "$1" | cut -f1)" == xdg_shell ]]; }
# A window opened the way the user opens it: a Wayland window, with the focus.
expect_opened() {
    local title=$1 what=$2
    if ! wait_for 10 shown "$title"; then
        fail "$what: no window '$title' (the program's windows: $(windows | tr '\n' ';'))"
    elif ! wayland_window "$title"; then
        fail "$what: '$title' is not a Wayland window: $(window "$title")"
    elif ! wait_for 5 focused "$title"; then
        fail "$what: '$title' has not the focus: $(windows | tr '\n' ';')"
    else
        pass "$what: '$title' is a Wayland window with the focus"
        return 0
    fi
    return 1
}
# close TITLE: as the window's close box (sway's kill asks the window to close).
close_window() {
    swaymsg "[pid=$lumarick title=\"^$1\$\"] kill" >/dev/null
    wait_for 10 gone "$1" || fail "'$1' did not close"
}

# stored SECTION NAME: the value as stored ("<missing>" when absent).
stored() { stored_value "$1" "$2" | grep . || echo "<missing>"; }
no_selection() { ! timeout 3 wl-paste --no-newline >/dev/null 2>&1; }

tray_item() { sway_tray_item "$lumarick"; }
press_tray() { dbus-send --session --print-reply --dest="$(tray_item)" /StatusNotifierItem "$@" >/dev/null 2>&1; }
# menu KEY: swaybar's right click (the item's ContextMenu, on which the program pops up its menu),
# then the entry's access key.
menu() {
    press_tray org.kde.StatusNotifierItem.ContextMenu int32:600 int32:400
    # The popup takes the keyboard once the compositor has mapped it.
    sleep 0.5
    wtype "$1"
}

placement_title="Lumarick: Windows on this desktop"
# No box about the window's placement opens within a second and a half.
no_placement_box() {
    sleep 1.5
    gone "$placement_title"
}

run_cases() {
    # 1. It starts, and its tray icon is registered with swaybar's watcher.
    if wait_for 30 tray_item >/dev/null; then
        pass "the tray icon is registered as $(tray_item)"
    else
        fail "no tray icon of the program registered with the watcher"
    fi

    # 2. The first start's help window, as a Wayland window with the focus; Escape closes it.
    local help="General Starting Information on Lumarick"
    if expect_opened "$help" "first start"; then
        wtype -k Escape
        wait_for 10 gone "$help" || fail "Escape left the help window open"
    fi

    # 3. Copies recorded in order while the program sits in the tray, pairs 20 ms apart too.
    local text trial missed=0
    for text in first second third; do
        copy "$text"
        wait_for 10 entry_is 0 "$text" || fail "'$text' not recorded"
    done
    for trial in 1 2 3; do
        copy "user $trial"
        sleep 0.02
        copy "password $trial"
        wait_for 10 entry_is 0 "password $trial" && entry_is 1 "user $trial" || missed=$((missed + 1))
    done
    if ((missed == 0)) && entry_is 6 third && entry_is 7 second && entry_is 8 first; then
        pass "copies recorded in order, pairs 20 ms apart 3 of 3"
    else
        fail "copies: $missed pairs lost; slots 0-8: $(for n in 0 1 2 3 4 5 6 7 8; do printf '%s,' "$(clip_entry $n)"; done)"
    fi

    # 4. The tray item's Activate shows the main window; Escape minimises it into the tray.
    press_tray org.kde.StatusNotifierItem.Activate int32:0 int32:0
    if expect_opened Lumarick "the tray icon's press"; then
        wtype -k Escape
        wait_for 10 gone Lumarick || fail "Escape left the main window shown"
    fi

    # 5. The tray menu's windows: settings and information.
    menu s
    expect_opened "Lumarick Settings" "the tray menu's Settings" && close_window "Lumarick Settings"
    menu i
    expect_opened "Lumarick - Info" "the tray menu's Info" && close_window "Lumarick - Info"

    # 6. The entries that need to place the window or keep it on top: the first says why it has no
    # effect, in a box of its own, and none says it again in this run; "Always on Top" still
    # stores its choice, "Save Window Position" stores no place.
    menu a
    if expect_opened "$placement_title" "Always on Top"; then
        wtype -k Return
        wait_for 10 gone "$placement_title" || fail "Return left the placement box open"
    fi
    [[ "$(stored Intern AlwaysOnTop)" == 2 ]] || fail "Always on Top stored '$(stored Intern AlwaysOnTop)', not 2"
    wait_for 10 shown Lumarick || fail "Always on Top did not show the main window"
    local again=0
    menu p
    no_placement_box || again=$((again + 1))
    if [[ "$(stored Intern Left),$(stored Intern Top)" == "<missing>,<missing>" ]]; then
        pass "Save Window Position stored no place"
    else
        fail "Save Window Position stored $(stored Intern Left),$(stored Intern Top)"
    fi
    menu n
    no_placement_box || again=$((again + 1))
    menu m
    if expect_opened "Lumarick Window Positioning" "Reposition Manually"; then
        no_placement_box || again=$((again + 1))
        wtype -k Escape
        wait_for 10 gone "Lumarick Window Positioning" || fail "Escape left the window position dialog open"
    fi
    if ((again == 0)); then
        pass "the placement entries told why once, not again at the other three"
    else
        fail "the placement box opened again at $again of the other three entries"
    fi

    # 7. "Clear ClipBoard" from the tray menu empties the Wayland clipboard and slot 0.
    copy "to be cleared"
    wait_for 10 entry_is 0 "to be cleared" || fail "'to be cleared' not recorded"
    menu c
    if wait_for 5 no_selection && wait_for 5 entry_is 0 ""; then
        pass "Clear ClipBoard from the tray menu: no selection, slot 0 stored empty"
    else
        fail "after Clear ClipBoard: wl-paste '$(timeout 3 wl-paste --no-newline 2>&1)', slot 0 '$(clip_entry 0)'"
    fi

    # 8. The command line: a key bound in sway runs --toggle (wtype presses it), --copy clip 1
    # reaches wl-paste.
    swaymsg "bindsym F12 exec $program --toggle" >/dev/null || fail "sway took no key binding"
    "$program" --show || fail "lumarick --show ended with status $?"
    wait_for 10 focused Lumarick || fail "--show: the main window is not shown with the focus"
    sleep 0.3
    wtype -k F12
    wait_for 10 gone Lumarick && pass "the key bound in sway hid the window" ||
        fail "the key bound in sway left the window shown"
    sleep 0.3
    wtype -k F12
    wait_for 10 focused Lumarick && pass "the key bound in sway showed the window with the focus" ||
        fail "the key bound in sway did not show the window with the focus: $(windows | tr '\n' ';')"
    case_copy_clip_1

    # 9. Still running after all that; --quit ends it with status 0; a short log.
    local status=0
    kill -0 "$lumarick" 2>/dev/null || fail "the program is gone"
    "$program" --quit || fail "lumarick --quit ended with status $?"
    if wait_for 10 eval '! kill -0 "$lumarick" 2>/dev/null'; then
        wait "$lumarick" || status=$?
        ((status == 0)) && pass "ended by --quit with status 0" || fail "the program ended with status $status"
    else
        fail "the program did not end after --quit"
    fi
    local lines
    lines=$(grep -c . "$log")
    if ((lines < log_bound)); then
        pass "$lines log lines (fewer than $log_bound)"
    else
        fail "$lines log lines, $log_bound or more"
    fi
    echo "--- the program's log [$tier_mode]"
    sort "$log" | uniq -c
}

# session MODE: sway as MODE needs it, the program started in it, the cases.
session() {
    tier_mode=$1
    local platform=()
    if [[ "$tier_mode" == "QT_QPA_PLATFORM=wayland" ]]; then
        SWAY_SESSION_XWAYLAND=enable sway_session_start || exit 1
        platform=(QT_QPA_PLATFORM=wayland)
    else
        SWAY_SESSION_XWAYLAND=disable sway_session_start || exit 1
    fi
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
    export SWAYSOCK
    # A keyboard from the start, as a desktop's seat has: each wtype brings a virtual keyboard of its
    # own, and a seat that gains its first keyboard only then, and loses it at once, sends the
    # program focus changes that Qt refuses (with a warning each) and keys that never arrive.
    wtype -s 3600000 &
    keyboard=$!
    pids+=("$keyboard")
    echo "sway runs [$tier_mode]: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=${DISPLAY:-}"
    log=$SWAY_SESSION_DIR/logs/lumarick.log
    store=$SWAY_SESSION_DIR/config/Quorvel/Lumarick.sqlite3
    env "${platform[@]}" "$program" >"$log" 2>&1 &
    lumarick=$!
    pids+=("$lumarick")
    run_cases
    if ((failures)); then
        echo "--- sway.log (last lines)"
        tail -n 20 "$SWAY_SESSION_DIR/logs/sway.log"
    fi
    kill "$keyboard" 2>/dev/null
    sway_session_stop
    # The next sway must make its own socket, not look for this one's.
    unset SWAYSOCK
}

session "QT_QPA_PLATFORM=wayland"
session "no XWayland"

tier_end "native wayland tier"
