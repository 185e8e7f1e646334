#!/usr/bin/env bash
# The Windows tier: builds the store library and its tests for 64-bit Windows with mingw-w64 (no Qt:
# there is none for Windows here) into build-windows/, and runs them under Wine against the registry
# of a private, fresh Wine prefix that is removed afterwards. Needs no display and no terminal; works
# as root.
# Environment: JOBS (parallel compile jobs, default 2), WINE_TIMEOUT (seconds for the test run,
# default 300), BUILD_DIR (default build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build-windows}
jobs=${JOBS:-2}

scripts/bootstrap.sh --windows

cmake -S tests/windows -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DLUMARICK_WERROR="${LUMARICK_WERROR:-ON}"
cmake --build "$build_dir" -j "$jobs"

# Debian's wine64 package puts its loader and server outside PATH.
wine=$(command -v wine64 || true)
[[ -n "$wine" ]] || wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-wine.XXXXXX")
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No .NET or HTML engine: the tests need neither, and their installers would ask for a download.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The first start builds the prefix (its registry included), which takes a while: timed apart from
# the tests.
start=$(date +%s%N)
timeout 180 "$wine" wineboot --init </dev/null
echo "windows tier: Wine's first start in a fresh prefix took $((($(date +%s%N) - start) / 1000000)) ms"

start=$(date +%s%N)
status=0
timeout "${WINE_TIMEOUT:-300}" "$wine" "$build_dir/store_tests.exe" </dev/null || status=$?
echo "windows tier: the tests took $((($(date +%s%N) - start) / 1000000)) ms under Wine"
if ((status == 124)); then
    echo "windows tier: the tests did not end within ${WINE_TIMEOUT:-300} s" >&2
fi
exit "$status"
