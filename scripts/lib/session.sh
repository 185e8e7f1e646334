# What the private Wayland desktops of scripts/sway-session.sh, kwin-session.sh and
# mutter-session.sh have in common: the run again as the test user, the polling, the private folders
# with their session bus, and the ending. Sourced by those helpers (bash); one session at a time.
#   session_as_test_user HELPER STAGE FILE... [-- ARG...]
#                               as root: runs the calling script again as the unprivileged user
#                               lumarick-e2e (made on first use) from copies in a new folder
#                               /tmp/STAGE.XXXXXX that this user can read: of the script, of the
#                               helper HELPER, of this folder's libraries and of FILE..., with the
#                               copies of FILE... and then the ARGs as arguments. The copy of HELPER
#                               is in the variable the helper's name gives (sway-session.sh:
#                               SWAY_SESSION_SCRIPT), for the script to source. Exits with its
#                               status; otherwise returns at once
#   session_poll SECONDS COMMAND...
#                               polls the command every 50 ms until it succeeds
#   session_open NAME VARIABLE  makes the private folders in a new folder ${TMPDIR:-/tmp}/lumarick-NAME.*
#                               (SESSION_ROOT, and the helper's VARIABLE), exports HOME and the XDG folders, forgets the desktop
#                               of the caller, starts a session bus there and exports its address
#   session_close               ends what was started (SESSION_PIDS, the last first) and removes
#                               SESSION_ROOT
# SESSION_LIB_DIR is this folder: the copy of it, when run again as the test user.

SESSION_LIB_DIR=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SESSION_PIDS=()

session_as_test_user() {
    ((EUID == 0)) || return 0
    local helper=$1 stage=$2 user file staged=() status name variable
    shift 2
    name=$(basename "$helper" .sh)
    # Only root gets here, from the script in its own folder: the copies below do without it.
    source "$SESSION_LIB_DIR/../unprivileged-user.sh"
    user=$(unprivileged_user) || { echo "$name: no unprivileged user" >&2; exit 1; }
    stage=$(mktemp -d "/tmp/$stage.XXXXXX")
    chmod 755 "$stage"
    install -m 755 "$(realpath "$0")" "$stage/main.sh"
    install -m 644 "$helper" "$stage/$name.sh"
    install -d -m 755 "$stage/lib"
    install -m 644 "$SESSION_LIB_DIR"/*.sh "$stage/lib/"
    while (($#)); do
        file=$1
        shift
        if [[ "$file" == -- ]]; then
            staged+=("$@")
            break
        fi
        install -m 755 "$file" "$stage/$(basename "$file")"
        staged+=("$stage/$(basename "$file")")
    done
    variable=${name//-/_}
    variable=${variable^^}_SCRIPT
    # A failed run must not end a caller under set -e before the copies are removed.
    status=0
    env "$variable=$stage/$name.sh" runuser -u "$user" -- "$stage/main.sh" "${staged[@]}" || status=$?
    rm -rf "$stage"
    exit $status
}

session_poll() {
    local limit=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) > limit)) && return 1
        sleep 0.05
    done
}

session_open() {
    local name=$1
    SESSION_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-$name.XXXXXX")
    printf -v "$2" %s "$SESSION_ROOT"
    local root=$SESSION_ROOT
    mkdir -p "$root/runtime" "$root/home" "$root/config" "$root/xdg" "$root/logs"
    chmod 700 "$root/runtime"
    export HOME=$root/home XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/xdg
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

    dbus-daemon --session --nofork --address="unix:path=$root/runtime/bus" >"$root/logs/dbus.log" 2>&1 &
    SESSION_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/bus
    session_poll 10 test -S "$root/runtime/bus" || { echo "$name-session: no session bus" >&2; return 1; }
}

session_close() {
    local i pid
    for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${SESSION_PIDS[i]}" 2>/dev/null
    done
    sleep 0.5
    for pid in "${SESSION_PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    SESSION_PIDS=()
    [[ -n "${SESSION_ROOT:-}" ]] && rm -rf "$SESSION_ROOT"
}
