#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs each one for a bounded time from its seed corpus.
# A crash fails the command; its input is kept in build-fuzz/crashes/ to become a regression test.
# Environment: FUZZ_SECONDS (per target, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
out=build-fuzz
mkdir -p "$out/crashes"

cxx=$(command -v clang++ || command -v clang++-14)
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"
# The application id the store's sources name, from the same file the CMake builds read.
app_id=$(sed -n 's/^set(LUMARICK_APP_ID "\(.*\)")$/\1/p' cmake/AppId.cmake)
[[ -n "$app_id" ]] || { echo "fuzz: no application id in cmake/AppId.cmake" >&2; exit 1; }
flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -Isrc "-DLUMARICK_APP_ID=\"$app_id\"")

# build NAME SOURCES...: one fuzz target (its tests/fuzz/*Fuzz.cpp and the sources it needs).
build() {
    local name=$1
    shift
    "$cxx" "${flags[@]}" "$@" "${qt[@]}" -o "$out/$name"
}

# One compile at a time, whatever JOBS says: the targets are few and each is a single command.
build number_text tests/fuzz/NumberTextFuzz.cpp src/calc/NumberText.cpp src/core/LeadingNumber.cpp src/core/Twips.cpp
build exec_quoting tests/fuzz/ExecQuotingFuzz.cpp src/store/DesktopEntry.cpp
build numeric_value tests/fuzz/NumericValueFuzz.cpp src/store/NumericValue.cpp
build time_box tests/fuzz/TimeBoxFuzz.cpp src/timer/TimeBox.cpp src/core/LeadingNumber.cpp
build autostart_entry tests/fuzz/AutostartEntryFuzz.cpp src/store/DesktopEntry.cpp
build selection_bytes tests/fuzz/SelectionBytesFuzz.cpp src/platform/SelectionBytes.cpp
targets=(number_text exec_quoting numeric_value time_box autostart_entry selection_bytes)

failed=0
for name in "${targets[@]}"; do
    # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
    corpus=$out/corpus/$name
    mkdir -p "$corpus"
    echo "fuzzing $name for ${seconds} s"
    if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$out/$name" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/crashes/$name-" \
        "$corpus" "tests/fuzz/$name" 2>"$out/$name.log"; then
        tail -40 "$out/$name.log"
        echo "fuzz target $name FAILED (inputs in $out/crashes/)"
        failed=1
    else
        grep -E "stat::number_of_executed_units|cov:" "$out/$name.log" | tail -2
    fi
done
exit "$failed"
