#!/usr/bin/env bash
# Configures and builds Lumarick with CMake.
#   scripts/build.sh                      into build/ (RelWithDebInfo)
#   scripts/build.sh --asan               into build-asan/, with address and undefined-behaviour sanitizers
#   scripts/build.sh --tsan               into build-tsan/, with the thread sanitizer
#   scripts/build.sh --bench              also the benchmarks (LUMARICK_BENCH=ON)
#   scripts/build.sh --target NAME ...    only these targets (the option may repeat)
# Environment: JOBS (parallel compile jobs, default 2), BUILD_TYPE (default RelWithDebInfo),
# LUMARICK_SANITIZE=1 (same as --asan), BUILD_DIR (another build folder), LUMARICK_WERROR (default
# ON: warnings are errors). Builds without the sanitizers take Debian's dpkg-buildflags
# (DEB_BUILD_MAINT_OPTIONS, default hardening=+all) where it is installed.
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
        --tsan) sanitize=thread ;;
        --bench) configure_args+=(-DLUMARICK_BENCH=ON) ;;
        --target) targets+=(--target "$2"); shift ;;
        -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
        *) echo "build: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

if [[ "$sanitize" == 1 ]]; then
    build_dir=${BUILD_DIR:-build-asan}
    configure_args+=(-DLUMARICK_SANITIZE=ON)
elif [[ "$sanitize" == thread ]]; then
    build_dir=${BUILD_DIR:-build-tsan}
    configure_args+=(-DLUMARICK_TSAN=ON)
else
    build_dir=${BUILD_DIR:-build}
    # Debian's own build flags, as its packages are built (scripts/package.sh packs build/, and the
    # tests run what is packed). The build type keeps deciding optimisation and debug information, and
    # with them _FORTIFY_SOURCE (it needs the optimiser; CMakeLists.txt adds it where there is one).
    if command -v dpkg-buildflags >/dev/null; then
        export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
        debian_flags=()
        for flag in $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS); do
            case "$flag" in
                -O* | -g | -D_FORTIFY_SOURCE=*) ;;
                *) debian_flags+=("$flag") ;;
            esac
        done
        link_flags=$(dpkg-buildflags --get LDFLAGS)
        configure_args+=("-DCMAKE_CXX_FLAGS=${debian_flags[*]}" "-DCMAKE_EXE_LINKER_FLAGS=$link_flags"
                         "-DCMAKE_SHARED_LINKER_FLAGS=$link_flags")
    fi
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DLUMARICK_WERROR="${LUMARICK_WERROR:-ON}" "${configure_args[@]}"
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
