#!/usr/bin/env bash
# Renders the pictures the README and the AppStream file show: each tab of the main window and the
# tray menu, taken from the built program on a private X server (Xvfb, openbox, trayer) with a fresh
# store, into resources/screenshots/ (clip, pad, calc, timer, todo, tray-menu .png).
#   scripts/screenshots.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-resources/screenshots}
mkdir -p "$out"

scripts/build.sh --target lumarick --target x11probe >/dev/null
probe=$PWD/build/tests/e2e/x11probe
# shellcheck source=x11-session.sh
source scripts/x11-session.sh

home=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-shots-XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill -INT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    x11_session_stop
    rm -rf "$home"
}
trap cleanup EXIT

x11_session_start "$probe"
mkdir -m 0700 "$home/runtime"
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$home/xdg" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb LANG=C.UTF-8 build/src/lumarick >"$home/lumarick.log" 2>&1 </dev/null &
pid=$!
icon=$("$probe" tray-icon "$pid" 30)

# The first start shows its start help; close it.
help=$(xdotool search --sync --name '^General Starting Information on Lumarick$' | head -n 1)
xdotool windowactivate --sync "$help" key Escape
sleep 0.5

# shot NAME WINDOW: the window as it shows on the screen.
shot() {
    local name=$1 window=$2 x y width height
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
    "$probe" screenshot "$out/$name.png" "$x" "$y" "$width" "$height"
}

xdotool mousemove --window "$icon" 11 11 mousedown 1 mouseup 1
window=$(xdotool search --sync --all --pid "$pid" --name '^Lumarick$' | head -n 1)
xdotool windowactivate --sync "$window"
sleep 0.5
for tab in clip pad calc timer todo; do
    shot "$tab" "$window"
    xdotool key --window "$window" ctrl+Tab
    sleep 0.5
done

# The tray menu opens at the icon, at the top right of the screen.
xdotool key Escape
sleep 0.3
xdotool mousemove --window "$icon" 11 11 mousedown 3 mouseup 3
sleep 0.8
read -r screen_width _ < <(xdotool getdisplaygeometry)
"$probe" screenshot "$out/tray-menu.png" $((screen_width - 420)) 0 420 320
xdotool key Escape
echo "screenshots: written to $out/"
