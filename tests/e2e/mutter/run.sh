#!/usr/bin/env bash
# The GNOME tier: the built program on mutter (headless, one virtual monitor, XWayland on) with a
# private D-Bus session bus and no tray host, as on GNOME without an AppIndicator extension. mutter
# offers no data-control, so the program reads the clipboard on XWayland's display, where mutter
# passes every Wayland copy. wl-copy and xclip copy, clipowner offers a secret, the store is read
# with sqlite3, wl-paste and xclip read what the program serves, xdotool looks at its windows on
# XWayland, and mutterseat (a remote-desktop session) gives the seat a keyboard and presses keys.
#   run.sh PROGRAM SEAT CLIPOWNER
# Exits 77 (ctest's skip) with a line saying why when mutter does not start here. As root, the tier
# runs as the unprivileged user lumarick-e2e from copies of the three programs (see
# scripts/mutter-session.sh).
set -uo pipefail

# The session's helpers: beside this script in the source tree, or handed over by mutter_unprivileged;
# the tiers' library comes with them.
source "${MUTTER_SESSION_SCRIPT:-$(dirname "$(realpath "$0")")/../../../scripts/mutter-session.sh}"
source "$SESSION_LIB_DIR/tier.sh"
tier_arguments 3 "PROGRAM SEAT CLIPOWNER" "$@"
mutter_unprivileged "$1" "$2" "$3"
program=$(realpath "$1")
seat=$(realpath "$2")
clipowner=$(realpath "$3")

cleanup() {
    end_pids
    mutter_session_stop
}
trap cleanup EXIT
mutter_session_start "$seat"
case $? in
    0) ;;
    77)
        echo "SKIPPED: mutter did not start on this machine"
        echo "the end of its log:"
        tail -n 20 "$MUTTER_SESSION_DIR/logs/mutter.log"
        exit 77
        ;;
    *) exit 1 ;;
esac
root=$MUTTER_SESSION_DIR
echo "mutter runs: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=${DISPLAY:-}"

store=$root/config/Quorvel/Lumarick.sqlite3
entries() {
    local n
    for n in $(seq 0 $(($1 - 1))); do
        printf '%s,' "$(clip_entry "$n")"
    done
}

# Both copy from the background: neither may hold our output open. xclip stays until another
# program takes the clipboard.
wl_copy() { wl-copy -- "$1" </dev/null >/dev/null 2>&1; }
x_copy() { printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1; }
wl_pastes() { [[ "$(timeout 3 wl-paste --no-newline 2>/dev/null)" == "$1" ]]; }
x_pastes() { [[ "$(timeout 3 xclip -selection clipboard -o 2>/dev/null)" == "$1" ]]; }

# The first start's help window would stay open behind the others: mutter gave it the focus in some
# runs and not in others, and the seat has no pointer to click it with. A first start ended at once
# and the help marked as seen (as closing it does) keep it away.
launch
wait_for 10 test -s "$store" || fail "the first start made no store"
sleep 1
kill -INT "$lumarick"
wait "$lumarick"
sqlite3 "$store" "INSERT OR REPLACE INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))" ||
    fail "the store took no StartHelp"
launch

# The program's shown windows on XWayland, by title and type (the message about the missing tray
# bears the program's name too). mutter leaves a minimised window mapped and marks it hidden.
windows_of_type() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$lumarick" --name "$1" 2>/dev/null); do
        xprop -id "$window" _NET_WM_WINDOW_TYPE _NET_WM_STATE 2>/dev/null |
            awk -v type="= _NET_WM_WINDOW_TYPE_$2" '/_NET_WM_STATE_HIDDEN/ {hidden = 1} index($0, type) {typed = 1}
                END {exit !(typed && !hidden)}' && echo "$window"
    done
}
main_window() { windows_of_type '^Lumarick$' NORMAL | head -1; }
# Minimised as the window manager sees it: iconic, not merely hidden or unmapped.
main_minimised() {
    local window
    for window in $(xdotool search --pid "$lumarick" --name '^Lumarick$' 2>/dev/null); do
        xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
    done
    return 1
}
message_window() { windows_of_type '^Lumarick$' DIALOG | head -1; }
main_shown() { [[ -n "$(main_window)" ]]; }
main_gone() { ! main_shown; }
message_shown() { [[ -n "$(message_window)" ]]; }
message_gone() { ! message_shown; }
is_active() { [[ -n "$1" && "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
main_active() { is_active "$(main_window)"; }
# Whether one of the program's windows has the focus (none of its windows: a Wayland program or
# nobody has it).
ours_active() {
    local active
    active=$(xdotool getactivewindow 2>/dev/null) || return 1
    xdotool search --pid "$lumarick" 2>/dev/null | grep -qx "$active"
}

# 1. No tray host: after a few seconds the main window, and a message saying so, with the focus,
# which Return closes. The main window then has the focus, and Escape presses "Minimize" in it.
if wait_for 30 message_shown && main_shown; then
    message=$(message_window)
    wait_for 10 is_active "$message" || echo "note: the message about the missing tray is not active"
    mutter_keys Return || fail "the seat pressed no Return"
    if wait_for 10 message_gone && main_shown; then
        pass "no tray: the main window and a message, which Return closed, leaving the window"
    else
        fail "after Return: message '$(message_window)', main window '$(main_window)'"
    fi
else
    fail "no main window and message about the missing tray within 30 s (main '$(main_window)')"
fi
wait_for 10 main_active || echo "note: the main window is not active after the message"
mutter_keys Escape || fail "the seat pressed no Escape"
if wait_for 10 main_gone && main_minimised; then
    pass "Escape in the main window minimised it"
else
    fail "Escape left the main window shown"
fi

# 2. The remote commands on this desktop: --show brings the minimised window back with the focus,
# --toggle minimises the shown and active window (there is no tray to hide in) and brings it back.
"$program" --show || fail "lumarick --show ended with status $?"
if wait_for 10 main_active; then
    pass "lumarick --show brought the minimised window back with the focus"
else
    fail "lumarick --show did not bring the window back with the focus (shown: '$(main_window)')"
fi
for round in 1 2; do
    "$program" --toggle || fail "lumarick --toggle ended with status $?"
    if wait_for 10 main_gone && main_minimised; then
        pass "lumarick --toggle minimised the shown and active window ($round)"
    else
        fail "lumarick --toggle left the window shown ($round)"
    fi
    ((round == 2)) && break
    "$program" --toggle || fail "lumarick --toggle ended with status $?"
    if wait_for 10 main_active; then
        pass "lumarick --toggle showed the window with the focus"
    else
        fail "lumarick --toggle did not show the window with the focus (shown: '$(main_window)')"
    fi
done

# 3. Copies from Wayland and X11 programs, mixed, 1.5 s and then 200 ms apart, while no window of
# the program has the focus: all recorded, newest first.
sequence=("wayland 1" "x11 1" "wayland 2" "x11 2" "wayland 3" "x11 3" "wayland 4" "x11 4")
ours_active && fail "a window of the program has the focus before the copies"
for i in "${!sequence[@]}"; do
    text=${sequence[i]}
    if [[ "$text" == wayland* ]]; then wl_copy "$text"; else x_copy "$text"; fi
    if ((i < 4)); then sleep 1.5; else sleep 0.2; fi
done
expected=""
for ((i = ${#sequence[@]} - 1; i >= 0; i--)); do
    expected+="${sequence[i]},"
done
if wait_for 10 test "$(entries ${#sequence[@]})" == "$expected"; then
    pass "8 copies from wl-copy and xclip, 1.5 s and 200 ms apart, recorded in order"
else
    fail "copies in order: stored '$(entries ${#sequence[@]})', not '$expected'"
fi
ours_active && fail "a window of the program took the focus during the copies"

# 4. A password manager's secret offered on XWayland never reaches the store; the next copy does.
"$clipowner" secret "hunter2-mutter" >"$root/logs/clipowner-secret.log" 2>&1 &
secret=$!
pids+=("$secret")
wait_for 10 grep -q owned "$root/logs/clipowner-secret.log" || fail "the secret's owner did not take the clipboard"
sleep 1
wl_copy "after the secret"
wait_for 10 entry_is 0 "after the secret" || fail "the copy after the secret not recorded"
if store_has "hunter2-mutter" || grep -qa "hunter2-mutter" "$store"*; then
    fail "the secret is in the store file"
else
    pass "the secret was not stored, the copy after it was"
fi
kill "$secret" 2>/dev/null

# 5. An image copied by a Wayland program gives no text: it stands as an empty top entry, which the
# next copy takes the place of.
printf '\x89PNG\r\n\x1a\n' >"$root/picture.png"
wl-copy --type image/png <"$root/picture.png" >/dev/null 2>&1
if wait_for 10 entry_is 0 "" && entry_is 1 "after the secret"; then
    pass "an image from wl-copy: an empty top entry, the text before it next"
else
    fail "after an image: slot 0 '$(clip_entry 0)', slot 1 '$(clip_entry 1)'"
fi
wl_copy "the last copy"
if wait_for 10 entry_is 0 "the last copy" && entry_is 1 "after the secret"; then
    pass "the copy after the image took the place of its empty entry"
else
    fail "after the image and a copy: slot 0 '$(clip_entry 0)', slot 1 '$(clip_entry 1)'"
fi

# 6. --list and --print give what the store holds; --copy puts an entry on the clipboard, where
# Wayland and X11 programs both read it.
listed=$("$program" --list clip)
first_lines=$(printf '%s\n' "$listed" | head -n 3)
if [[ "$first_lines" == $'0\tthe last copy\n1\tafter the secret\n2\tx11 4' ]]; then
    pass "lumarick --list clip lists the entries newest first"
else
    fail "lumarick --list clip began with '$first_lines'"
fi
printed=$("$program" --print clip 1)
[[ "$printed" == "after the secret" ]] || fail "lumarick --print clip 1 printed '$printed'"
if "$program" --copy clip 3 && wait_for 10 wl_pastes "wayland 4" && x_pastes "wayland 4"; then
    pass "lumarick --copy clip 3: wl-paste and xclip read 'wayland 4'"
else
    fail "lumarick --copy clip 3: wl-paste read '$(timeout 3 wl-paste --no-newline 2>&1)', xclip '$(timeout 3 xclip -selection clipboard -o 2>&1)'"
fi

# 7. --quit ends the program with its lists stored: the list read from the store once it has gone
# is the one it listed while running.
listed=$("$program" --list clip)
if "$program" --quit && ! kill -0 "$lumarick" 2>/dev/null; then
    wait "$lumarick"
    status=$?
    after=$("$program" --list clip)
    if ((status == 0)) && [[ -n "$listed" && "$after" == "$listed" ]]; then
        pass "lumarick --quit ended the program (status 0) with its list stored"
    else
        fail "after --quit: status $status, stored list '$after', listed while running '$listed'"
    fi
else
    fail "lumarick --quit did not end the program"
fi

tier_end "mutter tier" "$root"
