# The prelude of the e2e tiers on a private Wayland desktop (tests/e2e/wayland/run.sh and
# native.sh, tests/e2e/kwin/run.sh, tests/e2e/mutter/run.sh): how a case reports and waits, what it
# reads of the store and the clipboard, and the tier's verdict. Sourced from SESSION_LIB_DIR after a
# session helper, whose run as the test user hands this folder over with it (bash).
#   tier_arguments COUNT USAGE ARG...
#                               exits 2 with "usage: SCRIPT USAGE" unless there are COUNT ARGs
#   fail TEXT / pass TEXT       a case's line: "FAILED: TEXT" (counted in failures) or "passed: TEXT",
#                               with "[MODE] " before TEXT while tier_mode is MODE
#   wait_for SECONDS COMMAND... polls the command every 50 ms until it succeeds
#   end_pids                    ends (SIGKILL) the processes in pids
#   tier_end NAME [ROOT]        on failures "NAME: N FAILED", after the last lines of ROOT/logs/*.log,
#                               and exit 1; otherwise "NAME: all passed" and exit 0
#   launch                      starts program in the background, its output to ROOT/logs/lumarick.log
#                               (root); its process is lumarick, and one of pids
#   stored_value SECTION NAME, clip_entry N, entry_is N TEXT, store_has TEXT
#                               in the store file store: the value NAME of SECTION as text (empty when
#                               absent), the text of Clip-List slot N, whether it is TEXT, whether any
#                               stored value holds TEXT
#   copy TEXT, pastes TEXT      wl-copy copies TEXT; whether wl-paste reads TEXT
#   case_copy_pairs             the case of two copies 20 ms apart, five times
#   case_copy_clip_1            the case of `lumarick --copy clip 1`: wl-paste reads what --print gave
#   case_secret OFFERER TEXT    the case of a password manager's secret TEXT, offered by the helper
#                               OFFERER ("secret" TEXT): never stored, the copy after it is

failures=0
pids=()

tier_arguments() {
    local count=$1 usage=$2
    shift 2
    if (($# != count)); then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
}

fail() {
    echo "FAILED: ${tier_mode:+[$tier_mode] }$*"
    failures=$((failures + 1))
}
pass() {
    echo "passed: ${tier_mode:+[$tier_mode] }$*"
}
wait_for() { session_poll "$@"; }

end_pids() {
    local pid
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
}

tier_end() {
    local name=$1 logs=${2:-} log
    if ((failures)); then
        if [[ -n "$logs" ]]; then
            for log in "$logs"/logs/*.log; do
                echo "--- $(basename "$log") (last lines)"
                tail -n 20 "$log"
            done
        fi
        echo "$name: $failures FAILED"
        exit 1
    fi
    echo "$name: all passed"
    exit 0
}

launch() {
    "$program" >>"$root/logs/lumarick.log" 2>&1 &
    lumarick=$!
    pids+=("$lumarick")
}

stored_value() {
    sqlite3 "file:$store?mode=ro" \
        "SELECT CAST(data AS TEXT) FROM vals WHERE path='Software\\Quorvel\\Lumarick\\$1' AND name='$2'" \
        2>/dev/null | tr -d '\0'
}
clip_entry() { stored_value "ClipEntry$1" "ClipEntry$1"; }
entry_is() { [[ "$(clip_entry "$1")" == "$2" ]]; }
store_has() { sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM vals WHERE instr(data, CAST('$1' AS BLOB)) > 0" 2>/dev/null | grep -qv '^0$'; }

# wl-copy serves from the background: it must not hold our output open.
copy() { wl-copy -- "$1" </dev/null >/dev/null 2>&1; }
pastes() { [[ "$(timeout 3 wl-paste --no-newline 2>/dev/null)" == "$1" ]]; }

# Two copies 20 ms apart, as a user name and then a password from a password manager's two buttons:
# both recorded, in order, in every trial.
case_copy_pairs() {
    local missed=0 trial
    for trial in 1 2 3 4 5; do
        copy "user $trial"
        sleep 0.02
        copy "password $trial"
        if ! wait_for 10 entry_is 0 "password $trial" || ! entry_is 1 "user $trial"; then
            missed=$((missed + 1))
            echo "trial $trial: slot 0 '$(clip_entry 0)', slot 1 '$(clip_entry 1)'"
        fi
    done
    if ((missed == 0)); then
        pass "two copies 20 ms apart both recorded, in order, 5 of 5"
    else
        fail "two copies 20 ms apart: $missed of 5 trials lost one or changed their order"
    fi
}

case_secret() {
    local offerer=$1 text=$2 secret
    "$offerer" secret "$text" >"$root/logs/wloffer-secret.log" 2>&1 &
    secret=$!
    pids+=("$secret")
    wait_for 10 grep -q owned "$root/logs/wloffer-secret.log" || fail "the secret helper did not take the clipboard"
    sleep 1
    copy "after the secret"
    wait_for 10 entry_is 0 "after the secret" || fail "copy after the secret not recorded"
    if store_has "$text" || grep -qa "$text" "$store"*; then
        fail "the secret is in the store file"
    else
        pass "secret not stored"
    fi
    kill "$secret" 2>/dev/null
}

case_copy_clip_1() {
    local second
    second=$("$program" --print clip 1)
    if [[ -n "$second" ]] && "$program" --copy clip 1 && wait_for 10 pastes "$second"; then
        pass "lumarick --copy clip 1: wl-paste reads '$second'"
    else
        fail "lumarick --copy clip 1: wl-paste read '$(timeout 3 wl-paste --no-newline 2>&1)', not '$second'"
    fi
}
