#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier:
#   unit and widgets   in build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer, leaks checked)
#   hardening          in build/ and build-release/ (full RELRO and a stack protector, by readelf)
#   e2e                in build/ (the program under Xvfb with openbox and trayer)
#   windows            in build-windows/ (the store for Windows, under Wine; scripts/test-windows.sh)
#   package            from build/ (the Debian package installed and started once, scripts/test-package.sh)
#   the program alone  in build-release/ (a Release build, as packages are made)
#   wayland            in build/ (the program on sway, headless, as an unprivileged user when run as root)
#   fuzz               in build-fuzz/ (libFuzzer targets, a bounded time each)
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

sanitized() {
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$@"
}

tier() {
    local dir=$1 label=$2
    shift 2
    ctest --test-dir "$dir" -L "^${label}\$" --output-on-failure --no-tests=error "$@"
}

if step "bootstrap" scripts/bootstrap.sh; then
    if step "build (build/)" scripts/build.sh; then
        step "hardening check (build/)" scripts/check-hardening.sh build/src/lumarick
        step "e2e tier (build/)" tier build e2e --timeout 300
        step "wayland tier (build/)" tier build e2e-wayland --timeout 300
        # The Debian package from build/: lintian, install, a start as an ordinary user, removal.
        step "package tier (build/)" timeout --kill-after=30 900 scripts/test-package.sh
    else
        skip "hardening check (build/)" "the build failed"
        skip "e2e tier (build/)" "the build failed"
        skip "wayland tier (build/)" "the build failed"
        skip "package tier (build/)" "the build failed"
    fi
    # Packages are release builds: the program alone is built that way too, in a folder of its own.
    if step "release build (build-release/)" env BUILD_TYPE=Release BUILD_DIR=build-release \
        timeout 1800 scripts/build.sh --target lumarick; then
        step "hardening check (build-release/)" scripts/check-hardening.sh build-release/src/lumarick
    else
        skip "hardening check (build-release/)" "the release build failed"
    fi
    if step "sanitizer build (build-asan/)" scripts/build.sh --asan; then
        step "unit tier (build-asan/)" sanitized tier build-asan unit -j "$JOBS" --timeout 300
        step "widgets tier (build-asan/)" sanitized tier build-asan widgets -j "$JOBS" --timeout 300
    else
        skip "unit tier (build-asan/)" "the sanitizer build failed"
        skip "widgets tier (build-asan/)" "the sanitizer build failed"
    fi
    # The store built for Windows and run under Wine; builds, prefix and tests in one bound.
    step "windows tier (build-windows/)" timeout 1200 scripts/test-windows.sh
    # Six targets of 30 s each plus their build; the bound stops a hung run.
    step "fuzz (build-fuzz/)" timeout 600 scripts/test-fuzz.sh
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
echo "All tiers passed."
