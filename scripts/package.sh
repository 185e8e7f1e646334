#!/usr/bin/env bash
# Builds the Debian package of Lumarick: the program as built in build/ (RelWithDebInfo: optimised,
# stripped when packed; with Debian's dpkg-buildflags, which scripts/build.sh passes to every build
# without the sanitizers), installed below /usr, packed by CPack. Prints the package's path last.
#   scripts/package.sh            into build/lumarick_<version>_<arch>.deb
# Environment: JOBS (parallel compile jobs, default 2), BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir scripts/build.sh
rm -f "$build_dir"/lumarick_*.deb
(cd "$build_dir" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build_dir/cpack.log" >&2
    exit 1
}
package=$(ls "$build_dir"/lumarick_*.deb)
echo "$package"
