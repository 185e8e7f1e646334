# The program's windows on XWayland as xdotool finds them, and its tray item on the session bus: what
# the tiers on a desktop with a tray host look at (tests/e2e/wayland/run.sh, tests/e2e/kwin/run.sh).
# Each is a command for wait_for, so that it looks again at every try. Sourced from SESSION_LIB_DIR
# (bash); lumarick is the program's process.
#   help_window, main_window    the first start's help window, the main window (empty: not shown)
#   help_shown, help_gone, main_shown, main_gone, main_active
#   is_active WINDOW            whether WINDOW has the focus
#   tray_menu_shown, tray_menu_gone
#                               whether one of the program's popups (its tray menu) is shown
#   bus ARG...                  dbus-send on the session bus, with the reply, quiet on errors

help_window() { xdotool search --onlyvisible --name '^General Starting Information' 2>/dev/null | head -1; }
help_shown() { [[ -n "$(help_window)" ]]; }
help_gone() { [[ -z "$(help_window)" ]]; }
main_window() { xdotool search --onlyvisible --name '^Lumarick$' 2>/dev/null | head -1; }
main_shown() { [[ -n "$(main_window)" ]]; }
main_gone() { ! main_shown; }
is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
main_active() { main_shown && is_active "$(main_window)"; }

tray_menu_shown() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$lumarick" 2>/dev/null); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
tray_menu_gone() { ! tray_menu_shown; }

bus() { dbus-send --session --print-reply "$@" 2>/dev/null; }
