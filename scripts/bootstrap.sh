#!/usr/bin/env bash
# Installs the Debian packages Lumarick needs to build, run and test, skipping those already installed.
# Works as root or through sudo, and without a terminal (CI).
#   scripts/bootstrap.sh            everything (build, run and test)
#   scripts/bootstrap.sh --build    only what building needs
#   scripts/bootstrap.sh --windows  only what the Windows tier needs (scripts/test-windows.sh)
set -euo pipefail

# To compile and link: the toolchain, Qt 6 Widgets, SQLite, xcb with XFixes, the Wayland client library
# with wayland-scanner, GoogleTest, Google Benchmark.
BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libsqlite3-dev libxcb1-dev libxcb-xfixes0-dev
                libwayland-dev libgtest-dev libbenchmark-dev)
# To run and test: the sqlite3 shell, an X server, a window manager, a tray host, and the tools that
# copy (xclip), click and type (xdotool) and look at windows (x11-utils); Python with its sqlite3 module
# for the clipboard benchmark. The Wayland tier: the compositor sway (swaybar is the tray host) with
# XWayland, wl-clipboard to copy and paste, a private D-Bus session bus with dbus-send, and wtype to
# press a key that sway's own key bindings see (and type into our Wayland windows); Qt's Wayland
# platform, for the program's windows as Wayland windows.
TEST_PACKAGES=(sqlite3 xvfb openbox trayer xclip xdotool x11-utils python3 sway xwayland wl-clipboard dbus wtype
               qt6-wayland)
# The GNOME tier: GNOME's compositor mutter, headless, with XWayland.
TEST_PACKAGES+=(mutter)
# To build and check the Debian package: file (CPack's look before dpkg-shlibdeps), the menu-entry and
# AppStream validators, lintian.
TEST_PACKAGES+=(file desktop-file-utils appstream lintian)
# For the fuzz targets: clang with libFuzzer and its sanitizer run-times; clang-format for the format check.
TEST_PACKAGES+=(clang libclang-rt-14-dev clang-format)
# xrandr, to split the one Xvfb screen into two monitors.
TEST_PACKAGES+=(x11-xserver-utils)
# The accessibility bus and its registry, where the e2e tier asks what a screen reader asks.
TEST_PACKAGES+=(at-spi2-core)
# The KWin tier: KDE Plasma's compositor, run headless (its virtual backend) with XWayland.
TEST_PACKAGES+=(kwin-wayland)

# The Windows tier: a cross compiler for 64-bit Windows, GoogleTest's sources to build it for that
# target, and Wine to run the result against a real registry.
WINDOWS_PACKAGES=(cmake g++-mingw-w64-x86-64-posix googletest wine64)

case "${1:-}" in
    --build) packages=("${BUILD_PACKAGES[@]}") ;;
    --windows) packages=("${WINDOWS_PACKAGES[@]}") ;;
    *) packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != "installed" ]]; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    echo "bootstrap: all ${#packages[@]} packages are installed"
    exit 0
fi

if ((EUID == 0)); then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo -n)
    sudo -n true 2>/dev/null || as_root=(sudo)
else
    echo "bootstrap: missing packages ${missing[*]}, and neither root nor sudo is available" >&2
    exit 1
fi

apt_install() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}
apt_update() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null
}

echo "bootstrap: installing ${missing[*]}"
# A fresh image has no package lists: fetch them first. Otherwise try with the lists at hand and fetch
# new ones only when that fails (outdated lists name files the mirror no longer has).
if ! compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null; then
    apt_update
fi
if ! apt_install; then
    echo "bootstrap: install failed; updating the package lists and retrying"
    apt_update
    apt_install
fi
