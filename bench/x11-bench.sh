# shellcheck shell=bash
# The set-up the X11 benchmarks of the running program share (clipboard.sh, held-store.sh,
# huge-setting.sh), sourced from the repository's top folder (bash, set -e):
#   bench_x11_start [TARGET...]   builds the program, x11probe and the TARGETs, starts a private X
#                                 session (scripts/x11-session.sh), makes a work folder with the
#                                 program's folders (HOME, XDG_*) and sets lumarick, probe, work, store;
#                                 on exit the program and the session are ended and the folder removed
#   bench_start_program           starts the program (pid), returns once its tray icon is embedded
#   bench_stop_program            ends it with SIGINT and waits
#   bench_first_start             a first start makes the store; then the start-help window is turned
#                                 off, as for everyday starts
# LUMARICK_BENCH_PROGRAM runs another build of the program (an older one, to compare) in place of the
# one built here.

bench_x11_start() {
    local target targets=(--target lumarick --target x11probe)
    for target in "$@"; do
        targets+=(--target "$target")
    done
    scripts/bootstrap.sh >/dev/null
    scripts/build.sh --bench "${targets[@]}" >/dev/null
    probe=$PWD/build/tests/e2e/x11probe
    lumarick=${LUMARICK_BENCH_PROGRAM:-$PWD/build/src/lumarick}

    source scripts/x11-session.sh
    work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-bench-XXXXXX")
    pid=""
    trap bench_x11_stop EXIT
    trap 'exit 130' INT TERM
    x11_session_start "$probe"

    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_CONFIG_DIRS" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    store=$XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3
}

bench_x11_stop() {
    [[ -n "$pid" ]] && kill -INT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    x11_session_stop
    rm -rf "$work"
}

bench_start_program() {
    "$lumarick" >>"$work/lumarick.log" 2>&1 &
    pid=$!
    "$probe" tray-icon "$pid" 30 >/dev/null
}

bench_stop_program() {
    kill -INT "$pid"
    wait "$pid" || true
    pid=""
}

bench_first_start() {
    bench_start_program
    bench_stop_program
    sqlite3 "$store" "INSERT OR REPLACE INTO vals VALUES('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, CAST('No' AS BLOB))"
}
