#!/usr/bin/env bash
# Soak: the built program on a private Xvfb with openbox and trayer, round after round, among
# clipboard owners of every kind (plain texts copied with xclip, and the test helper clipowner as an
# owner that answers after 1.5 s, never answers, sends 5 MB by INCR, offers invalid UTF-8, NULs, only
# an image, a password manager's secret, changes 1000 times a second, answers with a property of the
# wrong type, or lists 10000 targets), ended at a random moment by SIGKILL, SIGTERM (its message
# answered) or SIGINT and started again on the same store. After each round the store is checked with
# SQLite: integrity, every entry a copied text (or its cut), none twice, newest first, none lost; the
# user-interface thread is pinged (_NET_WM_PING) and the peak memory read from /proc. The rounds are
# bench/soak.py; this script sets up, bounds the time and ends every process it started.
# With --wayland the same rounds run on sway (scripts/sway-session.sh, headless, XWayland on) with the
# Wayland owners: wl-copy for plain texts and the test helper wloffer as an owner that answers after
# 1.5 s, never writes, writes but never closes its pipe, sends 5 MB, invalid UTF-8, NULs, only an
# image, a secret, changes 1000 times a second, or offers 1000 forms. The user-interface thread is
# pinged through the main window, which runs on XWayland. sway refuses root: as root, the run goes on
# as the unprivileged test user of the Wayland tier.
#   bench/soak.sh [--wayland] [ROUNDS] [SECONDS] [TIME_LIMIT]
#       defaults 20 rounds of at most 30 s; the limit for the whole run defaults to
#       ROUNDS x (SECONDS + 45) + 120 s
#   bench/soak.sh [--wayland] --long SECONDS [TIME_LIMIT]
#       one program instance among the same owners for SECONDS, never restarted: the store checked
#       every minute while it runs and after its end, its memory, descriptors, threads and the
#       write-ahead log's size sampled; then it is asked to end (SIGINT, or lumarick --quit where
#       there is a session bus). The limit defaults to SECONDS + 300 s.
# Environment: SOAK_SEED (the random choices; default a new one, printed), SOAK_KEEP=1 (keep the store
# and the program's output), LUMARICK_SOAK_PROGRAM, LUMARICK_SOAK_X11PROBE and LUMARICK_SOAK_CLIPOWNER
# (X11) or LUMARICK_SOAK_WLOFFER (Wayland): built files to use instead of building, all of them.
# Exits 1 when an integrity check fails, an entry is lost or wrong, or the program does not end cleanly
# after SIGTERM or SIGINT (with --long: ends by itself, or not cleanly when asked). Runs as root or as
# any user.
set -euo pipefail
platform=x11
if [[ -n "${SWAY_SESSION_SCRIPT:-}" && "${5:-}" == --wayland ]]; then
    # The copy that sway_unprivileged runs as the test user: the staged files, then the arguments.
    lumarick=$1 probe=$2 owner=$3 driver_script=$4
    shift 4
fi
if [[ "${1:-}" == --wayland ]]; then
    platform=wayland
    shift
fi
long=""
if [[ "${1:-}" == --long ]]; then
    long=${2:?"soak: --long needs the run's length in seconds"}
    shift 2
    rounds=1 seconds=$long
    mode=(--long "$long")
else
    rounds=${1:-20}
    seconds=${2:-30}
    shift $(($# < 2 ? $# : 2))
    mode=("$rounds" "$seconds")
fi
if [[ -n "$long" ]]; then
    limit=${1:-$((${long%.*} + 300))}
else
    limit=${1:-$((rounds * (${seconds%.*} + 45) + 120))}
fi
seed=${2:-${SOAK_SEED:-$((RANDOM * 32768 + RANDOM))}}

if [[ -z "${driver_script:-}" ]]; then
    cd "$(dirname "$0")/.."
    driver_script=$PWD/bench/soak.py
    if [[ $platform == x11 && -n "${LUMARICK_SOAK_PROGRAM:-}" && -n "${LUMARICK_SOAK_X11PROBE:-}" &&
        -n "${LUMARICK_SOAK_CLIPOWNER:-}" ]]; then
        lumarick=$LUMARICK_SOAK_PROGRAM probe=$LUMARICK_SOAK_X11PROBE owner=$LUMARICK_SOAK_CLIPOWNER
    elif [[ $platform == wayland && -n "${LUMARICK_SOAK_PROGRAM:-}" && -n "${LUMARICK_SOAK_X11PROBE:-}" &&
        -n "${LUMARICK_SOAK_WLOFFER:-}" ]]; then
        lumarick=$LUMARICK_SOAK_PROGRAM probe=$LUMARICK_SOAK_X11PROBE owner=$LUMARICK_SOAK_WLOFFER
    else
        helper=$([[ $platform == x11 ]] && echo clipowner || echo wloffer)
        scripts/bootstrap.sh >/dev/null
        scripts/build.sh --target lumarick --target x11probe --target "$helper" >/dev/null
        lumarick=$PWD/build/src/lumarick probe=$PWD/build/tests/e2e/x11probe owner=$PWD/build/tests/e2e/$helper
    fi
    if [[ $platform == wayland ]]; then
        source scripts/sway-session.sh
        # As root: the rest runs as the test user, from copies, and this script ends here.
        sway_unprivileged "$lumarick" "$probe" "$owner" "$driver_script" -- --wayland "${mode[@]}" "$limit" "$seed"
    fi
elif [[ $platform == wayland ]]; then
    # shellcheck source=scripts/sway-session.sh
    source "$SWAY_SESSION_SCRIPT"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-soak-XXXXXX")
driver=""
session_started=""
cleanup() {
    trap - EXIT INT TERM HUP
    if [[ -n "$driver" ]]; then
        # The driver and everything it started (the program, clipboard owners, xclip's children,
        # x11probe, xdotool) form one process group: ask it to end, then make sure.
        kill -TERM -- "-$driver" 2>/dev/null || true
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 -- "-$driver" 2>/dev/null || break
            sleep 0.5
        done
        kill -KILL -- "-$driver" 2>/dev/null || true
        wait "$driver" 2>/dev/null || true
        driver=""
    fi
    if [[ -n "${SOAK_KEEP:-}" && -n "$session_started" ]]; then
        cp "${X11_SESSION_DIR:-${SWAY_SESSION_DIR:-}}"/{,logs/}*.log "$work"/ 2>/dev/null || true
    fi
    if [[ -n "$session_started" ]]; then
        # Under set -e: a process of the session that already ended must not end the cleanup here.
        if [[ $platform == wayland ]]; then sway_session_stop || true; else x11_session_stop || true; fi
    fi
    if [[ -n "${SOAK_KEEP:-}" ]]; then
        echo "soak: the store and the program's output are kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
session_started=1
if [[ $platform == wayland ]]; then
    # Its own HOME and XDG folders, a session bus; DISPLAY is XWayland's. The store goes to the work
    # folder, which SOAK_KEEP keeps.
    sway_session_start
    export XDG_CONFIG_HOME=$work/config
else
    source scripts/x11-session.sh
    x11_session_start "$probe"
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_CONFIG_DIRS" && mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

driver_options=()
[[ $platform == wayland ]] && driver_options+=(--wayland)
if [[ -n "$long" ]]; then
    driver_options+=(--long)
    echo "Soak ($platform): one program instance for $long s, seed $seed, time limit $limit s"
else
    echo "Soak ($platform): $rounds rounds of at most $seconds s, seed $seed, time limit $limit s"
fi
# A process group of its own (setsid), so that the cleanup reaches all of it and a Ctrl+C in the
# terminal reaches only this script, which then ends it in order. timeout ends the driver (which
# ends what it started) when the limit has passed.
setsid timeout --kill-after=20 "$limit" \
    /usr/bin/python3 "$driver_script" "$rounds" "$seconds" "$seed" "$lumarick" "$probe" "$owner" "$work" \
    "${driver_options[@]}" &
driver=$!
status=0
wait "$driver" || status=$?
if ((status == 124)); then
    echo "soak: stopped at the time limit of $limit s" >&2
elif ((status != 0 && status != 1)) && [[ -s "$work/lumarick.log" ]]; then
    echo "soak: the driver failed (status $status); the program's output ends with:" >&2
    tail -n 20 "$work/lumarick.log" >&2
fi
exit "$status"
