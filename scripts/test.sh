#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier. The build folders are those of the
# configure presets (CMakePresets.json), which scripts/build.sh builds:
#   unit and widgets   in build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer, leaks checked);
#                      then the e2e copies and the program's ends there, leaks at its end checked;
#                      as root, the unit tests that skip for root run again as an unprivileged user
#   hardening          in build/ and build-release/ (full RELRO and a stack protector, by readelf)
#   e2e                in build/ (the program under Xvfb with openbox and trayer)
#   windows            in build-windows/ (the store for Windows, under Wine; scripts/test-windows.sh)
#   package            from build/ (the Debian package installed and started once, scripts/test-package.sh)
#   the program alone  in build-release/ (a Release build, as packages are made)
#   wayland            in build/ (the program on sway, headless, as an unprivileged user when run as root)
#   kwin               in build/ (the program on KWin, headless, as an unprivileged user when run as root)
#   mutter             in build/ (the program on mutter, headless, no tray host; the same user);
#                      skipped, and said so in the summary, where mutter cannot start
#   fuzz               in build-fuzz/ (libFuzzer targets, a bounded time each)
#   thread sanitizer   in build-tsan/ (unit, widgets, the e2e copies with the short soak, and the
#                      Wayland tier with the reader's own tests; any report fails it)
#   format check       every C++ source as .clang-format writes it (the check-format target)
#   layers             no source includes a header of a higher layer (scripts/check-layers.py)
# Prints a summary; the exit status is non-zero when any step fails.
# Environment: JOBS (parallel build and test jobs, default 2).
set -uo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-2}
root=$PWD

steps=()
results=()
failed=0

# step NAME COMMAND...: runs the command, records passed/FAILED and the time it took.
step() {
    local name=$1 start=$SECONDS outcome
    shift
    echo
    echo "==> $name"
    if "$@"; then outcome=passed; else outcome=FAILED; failed=1; fi
    steps+=("$name")
    results+=("$outcome ($((SECONDS - start)) s)")
    [[ "$outcome" == passed ]]
}

skip() {
    steps+=("$1")
    results+=("skipped: $2")
    failed=1
}

# passed_but_skipped REASON: the step just run passed only because its tests skipped; says so.
skipped_count=0
passed_but_skipped() {
    results[${#results[@]} - 1]="skipped: $1"
    skipped_count=$((skipped_count + 1))
}

asan_options=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
ubsan_options=print_stacktrace=1:halt_on_error=1
sanitized() {
    ASAN_OPTIONS=${ASAN_OPTIONS:-$asan_options} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-$ubsan_options} \
        "$@"
}

# The e2e cases in which the reader thread hands readings to the user-interface thread while the
# program runs: copies of every kind of owner, fast typing, and the short soak.
tsan_e2e='^e2e\.(soak|LumarickE2E\.(CopiedTexts|TwoCopies|AClipboardOwner|AnOwner|ATextBehind|AnEndlessTransfer|APasswordManager|FastCopies|FastTyping|AnImageAndASecret).*)$'

# The same cases and the program's ends (the menu's exit, SIGTERM, SIGINT and SIGHUP) under
# AddressSanitizer: LeakSanitizer looks at what the program still holds when it ends.
asan_e2e='^e2e\.(soak|LumarickE2E\.(TrayIconShows|SigtermShows|CopiedTexts|TwoCopies|AClipboardOwner|AnOwner|ATextBehind|AnEndlessTransfer|APasswordManager|FastCopies|FastTyping|AnImageAndASecret).*|.*QuietSignal.*)$'

# address_sanitized_e2e DIR: those e2e cases in the AddressSanitizer build. The program's reports go
# into a folder of their own (its exit status is the test's business); any report fails the step.
address_sanitized_e2e() {
    local dir=$1 reports status=0
    reports=$(mktemp -d /tmp/lumarick-asan.XXXXXX)
    ASAN_OPTIONS="${ASAN_OPTIONS:-$asan_options}:log_path=$reports/report" sanitized \
        tier "$dir" e2e -R "$asan_e2e" --timeout 400 || status=1
    if compgen -G "$reports/report*" >/dev/null; then
        echo "AddressSanitizer or LeakSanitizer reported:"
        cat "$reports"/report*
        status=1
    fi
    rm -rf "$reports"
    return $status
}

# thread_sanitized DIR: the tiers of the ThreadSanitizer build. Every process of them (the programs
# the e2e and Wayland tiers start, as another user too) writes its reports into one folder; the step
# fails when any report is there, whatever the exit statuses said.
thread_sanitized() {
    local dir=$1 reports status=0
    reports=$(mktemp -d /tmp/lumarick-tsan.XXXXXX)
    chmod 1777 "$reports"
    # Qt and the system libraries are not built with the sanitizer: it cannot see their locks (Qt's
    # mutexes and semaphores wait on futexes of their own), so every allocation that Qt's own pooled
    # threads hand on looks like a race. ignore_noninstrumented_modules leaves accesses made inside
    # them unchecked; every access made by our code is still checked.
    # A copy that the unprivileged user of the Wayland tier can read: without it, its processes end.
    install -m 644 tests/tsan.supp "$reports/tsan.supp"
    export TSAN_OPTIONS="log_path=$reports/report:ignore_noninstrumented_modules=1:halt_on_error=0:second_deadlock_stack=1:history_size=4:suppressions=$reports/tsan.supp"
    tier "$dir" unit -j "$JOBS" --timeout 600 || status=1
    QT_QPA_PLATFORM=offscreen tier "$dir" widgets -j "$JOBS" --timeout 600 || status=1
    tier "$dir" e2e -R "$tsan_e2e" --timeout 400 || status=1
    tier "$dir" e2e-wayland --timeout 400 || status=1
    unset TSAN_OPTIONS
    if compgen -G "$reports/report*" >/dev/null; then
        echo "ThreadSanitizer reported:"
        cat "$reports"/report*
        status=1
    fi
    rm -rf "$reports"
    return $status
}

tier() {
    local dir=$1 label=$2
    shift 2
    ctest --test-dir "$dir" -L "^${label}\$" --output-on-failure --no-tests=error "$@"
}

# mutter_tier LOG: the GNOME tier; its test skips (status 77, ctest's "Skipped") where mutter does
# not start on this machine, which LOG then shows.
mutter_tier() {
    tier build e2e-mutter --timeout 300 2>&1 | tee "$1"
    return "${PIPESTATUS[0]}"
}
# ctest keeps a skipped test's output to itself: its line saying why, from ctest's own log.
mutter_skip_reason() {
    local reason
    reason=$(grep -h '^SKIPPED: ' build/Testing/Temporary/LastTest*.log 2>/dev/null | tail -n 1)
    reason=${reason#SKIPPED: }
    echo "${reason:-the test of the mutter tier skipped (build/mutter-tier.log)}"
    sed -n '/^SKIPPED:/,/^<end of output>/p' build/Testing/Temporary/LastTest*.log 2>/dev/null |
        grep -v '^<end of output>' >&2
}

# unit_as_user DIR: permission bits do not stop root, so the unit tests about them skip as root. The
# tests that DIR's unit tier skipped for that reason (its JUnit results say which) run again as the
# unprivileged user, from a copy of the test program in a folder of that user's (the build folder may
# lie where the user cannot reach), with a home and a temporary folder of their own. Fails when one
# fails or skips again, or when none is found.
unit_as_user() {
    local dir=$1 user stage names=() status=0 ran
    [[ -s "$dir/unit-results.xml" ]] || { echo "no results of the unit tier in $dir"; return 1; }
    mapfile -t names < <(python3 - "$dir/unit-results.xml" <<'EOF'
import sys
import xml.etree.ElementTree as ElementTree
for case in ElementTree.parse(sys.argv[1]).iter("testcase"):
    if case.find("skipped") is not None and "running as root" in (case.findtext("system-out") or ""):
        print(case.get("name").removeprefix("unit."))
EOF
    )
    ((${#names[@]})) || { echo "no unit test was skipped for running as root: the results are not read right"; return 1; }
    source scripts/unprivileged-user.sh
    user=$(unprivileged_user) || return 1
    stage=$(mktemp -d /tmp/lumarick-unit-user.XXXXXX)
    install -m 755 "$dir/tests/unit_tests" "$stage/unit_tests"
    install -m 644 tests/lsan.supp "$stage/lsan.supp"
    mkdir "$stage/home" "$stage/tmp"
    chown -R "$user:" "$stage"
    echo "${#names[@]} tests as $user: ${names[*]}"
    timeout --kill-after=10 300 runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$stage/home" \
        TMPDIR="$stage/tmp" USER="$user" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-$asan_options}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$stage/lsan.supp:print_suppressions=0}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-$ubsan_options}" \
        "$stage/unit_tests" --gtest_filter="$(IFS=:; echo "${names[*]}")" >"$stage/log" 2>&1 || status=$?
    cat "$stage/log"
    ran=$(grep -c '^\[       OK \]' "$stage/log")
    if grep -q '^\[  SKIPPED \]' "$stage/log"; then
        echo "skipped again as $user"
        status=1
    elif ((status == 0 && ran != ${#names[@]})); then
        echo "$ran of ${#names[@]} tests passed as $user"
        status=1
    fi
    rm -rf "$stage"
    return $status
}

if step "bootstrap" scripts/bootstrap.sh; then
    if step "build (build/)" scripts/build.sh; then
        step "hardening check (build/)" scripts/check-hardening.sh build/src/lumarick
        step "e2e tier (build/)" tier build e2e --timeout 300
        step "wayland tier (build/)" tier build e2e-wayland --timeout 300
        # The tier skips itself where KWin is missing; the summary says so rather than "passed".
        if command -v kwin_wayland >/dev/null; then
            step "kwin tier (build/)" tier build e2e-kwin --timeout 300
        else
            skip "kwin tier (build/)" "kwin_wayland is not installed"
        fi
        if step "mutter tier (build/)" mutter_tier build/mutter-tier.log &&
            grep -q '\*\*\*Skipped' build/mutter-tier.log; then
            passed_but_skipped "$(mutter_skip_reason)"
        fi
        # The Debian package from build/: lintian, install, a start as an ordinary user, removal.
        step "package tier (build/)" timeout --kill-after=30 900 scripts/test-package.sh
    else
        skip "hardening check (build/)" "the build failed"
        skip "e2e tier (build/)" "the build failed"
        skip "wayland tier (build/)" "the build failed"
        skip "kwin tier (build/)" "the build failed"
        skip "mutter tier (build/)" "the build failed"
        skip "package tier (build/)" "the build failed"
    fi
    # The sources as .clang-format writes them (cmake --build build --target format rewrites them so).
    step "format check" cmake --build build --target check-format
    step "layers" scripts/check-layers.py build
    # Packages are release builds: the program alone is built that way too, in a folder of its own.
    if step "release build (build-release/)" timeout 1800 scripts/build.sh --release --target lumarick; then
        step "hardening check (build-release/)" scripts/check-hardening.sh build-release/src/lumarick
    else
        skip "hardening check (build-release/)" "the release build failed"
    fi
    if step "sanitizer build (build-asan/)" scripts/build.sh --asan; then
        # Results of an earlier run must not stand in for those of a run that ended early.
        rm -f build-asan/unit-results.xml
        step "unit tier (build-asan/)" sanitized tier build-asan unit -j "$JOBS" --timeout 300 \
            --output-junit unit-results.xml
        ((EUID == 0)) && step "unit tier as a user (build-asan/)" unit_as_user build-asan
        step "widgets tier (build-asan/)" sanitized tier build-asan widgets -j "$JOBS" --timeout 300
        step "e2e copies and ends (build-asan/)" address_sanitized_e2e build-asan
    else
        skip "unit tier (build-asan/)" "the sanitizer build failed"
        ((EUID == 0)) && skip "unit tier as a user (build-asan/)" "the sanitizer build failed"
        skip "widgets tier (build-asan/)" "the sanitizer build failed"
        skip "e2e copies and ends (build-asan/)" "the sanitizer build failed"
    fi
    # The store built for Windows and run under Wine; builds, prefix and tests in one bound.
    step "windows tier (build-windows/)" timeout 1200 scripts/test-windows.sh
    # Six targets of 30 s each plus their build; the bound stops a hung run.
    step "fuzz (build-fuzz/)" timeout 600 scripts/test-fuzz.sh
    if step "thread sanitizer build (build-tsan/)" scripts/build.sh --tsan; then
        step "thread sanitizer tiers (build-tsan/)" thread_sanitized build-tsan
    else
        skip "thread sanitizer tiers (build-tsan/)" "the thread sanitizer build failed"
    fi
fi

echo
echo "Summary ($SECONDS s):"
for i in "${!steps[@]}"; do
    printf '  %-32s %s\n' "${steps[i]}" "${results[i]}"
done
if ((failed)); then
    echo "Some steps FAILED."
    exit 1
fi
if ((skipped_count)); then
    echo "All tiers passed; $skipped_count skipped (see above)."
    exit 0
fi
echo "All tiers passed."
