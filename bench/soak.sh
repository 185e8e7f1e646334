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
#   bench/soak.sh [ROUNDS] [SECONDS] [TIME_LIMIT]   (defaults 20 rounds of at most 30 s; the limit for
#                                                   the whole run defaults to ROUNDS x (SECONDS + 45) + 120 s)
# Environment: SOAK_SEED (the random choices; default a new one, printed), SOAK_KEEP=1 (keep the store
# and the program's output), LUMARICK_SOAK_PROGRAM,
# LUMARICK_SOAK_X11PROBE, LUMARICK_SOAK_CLIPOWNER (built files to use instead of building; all three).
# Exits 1 when an integrity check fails, an entry is lost or wrong, or the program does not end cleanly
# after SIGTERM or SIGINT. Runs as root or as any user.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
seconds=${2:-30}
limit=${3:-$((rounds * (${seconds%.*} + 45) + 120))}
seed=${SOAK_SEED:-$((RANDOM * 32768 + RANDOM))}

if [[ -n "${LUMARICK_SOAK_PROGRAM:-}" && -n "${LUMARICK_SOAK_X11PROBE:-}" && -n "${LUMARICK_SOAK_CLIPOWNER:-}" ]]; then
    lumarick=$LUMARICK_SOAK_PROGRAM probe=$LUMARICK_SOAK_X11PROBE clipowner=$LUMARICK_SOAK_CLIPOWNER
else
    scripts/bootstrap.sh >/dev/null
    scripts/build.sh --target lumarick --target x11probe --target clipowner >/dev/null
    lumarick=$PWD/build/src/lumarick probe=$PWD/build/tests/e2e/x11probe clipowner=$PWD/build/tests/e2e/clipowner
fi

source scripts/x11-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-soak-XXXXXX")
driver=""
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
    if [[ -n "${SOAK_KEEP:-}" && -n "${X11_SESSION_DIR:-}" ]]; then
        cp "$X11_SESSION_DIR"/*.log "$work"/ 2>/dev/null || true
    fi
    x11_session_stop
    if [[ -n "${SOAK_KEEP:-}" ]]; then
        echo "soak: the store and the program's output are kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
x11_session_start "$probe"

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_DIRS" && mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "Soak: $rounds rounds of at most $seconds s, seed $seed, time limit $limit s"
# A process group of its own (setsid), so that the cleanup reaches all of it and a Ctrl+C in the
# terminal reaches only this script, which then ends it in order. timeout ends the driver (which
# ends what it started) when the limit has passed.
setsid timeout --kill-after=20 "$limit" \
    /usr/bin/python3 bench/soak.py "$rounds" "$seconds" "$seed" "$lumarick" "$probe" "$clipowner" "$work" &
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
