#!/usr/bin/env bash
# Configures and builds Lumarick with CMake, through the configure presets of CMakePresets.json (each
# names its build folder):
#   scripts/build.sh                      preset default: build/ (RelWithDebInfo)
#   scripts/build.sh --asan               preset asan: build-asan/, with address and undefined-behaviour sanitizers
#   scripts/build.sh --tsan               preset tsan: build-tsan/, with the thread sanitizer
#   scripts/build.sh --release            preset release: build-release/ (Release, as packages are made)
#   scripts/build.sh --bench              also the benchmarks (LUMARICK_BENCH=ON)
#   scripts/build.sh --target NAME ...    only these targets (the option may repeat)
# Environment: JOBS (parallel compile jobs, default 2), BUILD_TYPE (another build type than the
# preset's), LUMARICK_SANITIZE=1 (same as --asan), BUILD_DIR (another build folder than the preset's),
# LUMARICK_WERROR (OFF lets warnings through; the presets make them errors). Builds without the
# sanitizers take Debian's dpkg-buildflags (DEB_BUILD_MAINT_OPTIONS, default hardening=+all) where it
# is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-2}
sanitize=${LUMARICK_SANITIZE:-0}
[[ "$sanitize" == "ON" ]] && sanitize=1
preset=default
configure_args=()
targets=()
while (($#)); do
    case "$1" in
        --asan) sanitize=1 ;;
        --tsan) sanitize=thread ;;
        --release) preset=release ;;
        --bench) configure_args+=(-DLUMARICK_BENCH=ON) ;;
        --target) targets+=(--target "$2"); shift ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        *) echo "build: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

if [[ "$sanitize" == 1 ]]; then
    preset=asan
elif [[ "$sanitize" == thread ]]; then
    preset=tsan
else
    # Debian's own build flags, as its packages are built (scripts/package.sh packs build/, and the
    # tests run what is packed). The build type keeps deciding optimisation and debug information, and
    # with them _FORTIFY_SOURCE (it needs the optimiser; CMakeLists.txt adds it where there is one).
    if command -v dpkg-buildflags >/dev/null; then
        export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
        # debian_flags LANGUAGE_FLAGS: the preprocessor's and that language's flags but those above.
        debian_flags() {
            local flag kept=()
            for flag in $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get "$1"); do
                case "$flag" in
                    -O* | -g | -D_FORTIFY_SOURCE=*) ;;
                    *) kept+=("$flag") ;;
                esac
            done
            echo "${kept[*]}"
        }
        link_flags=$(dpkg-buildflags --get LDFLAGS)
        configure_args+=("-DCMAKE_CXX_FLAGS=$(debian_flags CXXFLAGS)" "-DCMAKE_C_FLAGS=$(debian_flags CFLAGS)"
                         "-DCMAKE_EXE_LINKER_FLAGS=$link_flags" "-DCMAKE_SHARED_LINKER_FLAGS=$link_flags")
    fi
fi
[[ -n "${BUILD_DIR:-}" ]] && configure_args+=(-B "$BUILD_DIR")
[[ -n "${BUILD_TYPE:-}" ]] && configure_args+=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
[[ -n "${LUMARICK_WERROR:-}" ]] && configure_args+=(-DLUMARICK_WERROR="$LUMARICK_WERROR")

cmake --preset "$preset" "${configure_args[@]}"
if [[ -n "${BUILD_DIR:-}" ]]; then
    cmake --build "$BUILD_DIR" -j "$jobs" "${targets[@]}"
else
    cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
fi
