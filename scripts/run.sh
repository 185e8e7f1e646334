#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumarick.
# With $DISPLAY set it runs on that display. Without one it starts a private X server (Xvfb) with the
# window manager openbox and the tray host trayer, starts the program there and prints how to look at
# it and click its tray icon; Ctrl+C ends the program and the private X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
scripts/build.sh --target lumarick --target x11probe
program=build/src/lumarick
probe=build/tests/e2e/x11probe

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$program" "$@"
fi

source scripts/x11-session.sh
trap x11_session_stop EXIT
x11_session_start "$probe"

# A background job of a script ignores SIGINT; the subshell gives the program its default again. In a
# session of its own the program gets Ctrl+C once, from the trap below.
( trap - INT QUIT; exec setsid "$program" "$@" ) &
pid=$!
trap 'kill -INT "$pid" 2>/dev/null || true' INT
trap 'kill -TERM "$pid" 2>/dev/null || true' TERM

if icon=$("$probe" tray-icon "$pid" 30); then
    cat <<INFO

Lumarick runs on the private display $DISPLAY (process $pid), its icon in the tray at the top right.
In another terminal:
  screenshot:        DISPLAY=$DISPLAY $PWD/$probe screenshot shot.png
  show the window:   DISPLAY=$DISPLAY xdotool mousemove --window $icon 11 11 mousedown 1 mouseup 1
  open the menu:     DISPLAY=$DISPLAY xdotool mousemove --window $icon 11 11 mousedown 3 mouseup 3
  then exit:         DISPLAY=$DISPLAY xdotool key x
  list its windows:  DISPLAY=$DISPLAY xdotool search --all --pid $pid --name .
  end it cleanly:    kill $pid   (stores everything; answer its message with: DISPLAY=$DISPLAY xdotool key Return)
Ctrl+C here ends it without a message.

INFO
else
    echo "run: no tray icon of process $pid yet; screenshot: DISPLAY=$DISPLAY $PWD/$probe screenshot shot.png" >&2
fi

status=0
while :; do
    wait "$pid" && status=0 || status=$?
    # wait returns early (above 128) when a trapped signal arrives; go on until the program has ended.
    kill -0 "$pid" 2>/dev/null || break
done
exit "$status"
