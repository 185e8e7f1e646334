#!/usr/bin/env bash
# Configures and builds Lumarick with CMake.
#   scripts/build.sh                      into build/ (RelWithDebInfo)
#   scripts/build.sh --asan               into build-asan/, with address and undefined-behaviour sanitizers
#   scripts/build.sh --bench              also the benchmarks (LUMARICK_BENCH=ON)
#   scripts/build.sh --target NAME ...    only these targets (the option may repeat)
# Environment: JOBS (parallel compile jobs, default 2), BUILD_TYPE (default RelWithDebInfo),
# LUMARICK_SANITIZE=1 (same as --asan), BUILD_DIR (another build folder).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-2}
sanitize=${LUMARICK_SANITIZE:-0}
[[ "$sanitize" == "ON" ]] && sanitize=1
configure_args=()
targets=()
while (($#)); do
    case "$1" in
        --asan) sanitize=1 ;;
        --bench) configure_args+=(-DLUMARICK_BENCH=ON) ;;
        --target) targets+=(--target "$2"); shift ;;
        -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
        *) echo "build: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

if [[ "$sanitize" == 1 ]]; then
    build_dir=${BUILD_DIR:-build-asan}
    configure_args+=(-DLUMARICK_SANITIZE=ON)
else
    build_dir=${BUILD_DIR:-build}
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${configure_args[@]}"
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
