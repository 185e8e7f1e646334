# A private desktop for running and measuring the program without a display of one's own: Xvfb on a
# free display number, the window manager openbox and the tray host trayer. Sourced by scripts/run.sh
# and bench/startup.sh (bash).
#   x11_session_start PROBE [notray]   PROBE is the x11probe helper of the build; exports DISPLAY
#   x11_session_stop                   ends what x11_session_start started
# X11_SESSION_DIR holds the logs (xvfb.log, openbox.log, trayer.log). Each process runs in a session of
# its own, so that Ctrl+C in the terminal cannot take the X server away before the program has ended.

X11_SESSION_PIDS=()

x11_session_start() {
    local probe=$1 tray=${2:-tray} number="" i
    X11_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-x11-XXXXXX")
    # -displayfd: Xvfb picks a free display number and writes it once it accepts connections.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp \
        3>"$X11_SESSION_DIR/display" >"$X11_SESSION_DIR/xvfb.log" 2>&1 </dev/null &
    X11_SESSION_PIDS+=($!)
    for ((i = 0; i < 200; i++)); do
        number=$(grep -xE '[0-9]+' "$X11_SESSION_DIR/display" 2>/dev/null || true)
        [[ -n "$number" ]] && break
        sleep 0.1
    done
    if [[ -z "$number" ]]; then
        echo "x11-session: Xvfb did not start within 20 s (see $X11_SESSION_DIR/xvfb.log)" >&2
        return 1
    fi
    export DISPLAY=":$number"
    # The program must use the XEmbed tray, which Qt picks when there is no session bus.
    unset DBUS_SESSION_BUS_ADDRESS

    setsid openbox --sm-disable >"$X11_SESSION_DIR/openbox.log" 2>&1 </dev/null &
    X11_SESSION_PIDS+=($!)
    "$probe" wait-wm 20 || return 1
    [[ "$tray" == notray ]] && return 0

    setsid trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
        --transparent false >"$X11_SESSION_DIR/trayer.log" 2>&1 </dev/null &
    X11_SESSION_PIDS+=($!)
    "$probe" wait-tray 20
}

x11_session_stop() {
    local i
    for ((i = ${#X11_SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${X11_SESSION_PIDS[i]}" 2>/dev/null || true
        wait "${X11_SESSION_PIDS[i]}" 2>/dev/null || true
    done
    X11_SESSION_PIDS=()
    [[ -n "${X11_SESSION_DIR:-}" ]] && rm -rf "$X11_SESSION_DIR"
    X11_SESSION_DIR=""
}
