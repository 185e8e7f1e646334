#!/usr/bin/env bash
# The package tier: builds the Debian package, checks it with lintian, installs it, validates the menu
# entry and the AppStream file, starts /usr/bin/lumarick once as an ordinary user on a private X
# server, checks that it wrote that user's auto-start entry, removes the package and checks that the
# user's store is still there.
# As root (CI) it creates a throw-away user for the start; otherwise it starts the program as the
# calling user with a temporary home. Installing needs root or sudo without a password; without them,
# or when a lumarick package is installed already, the installed-package part is skipped with a note.
# Needs build/ built (scripts/build.sh) for its X11 helper; exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

app_id=example.quorvel.Lumarick
test_user=lumarick-pkgtest
probe=$root/build/tests/e2e/x11probe
work=$(mktemp -d "${TMPDIR:-/tmp}/lumarick-package-XXXXXX")
chmod 0755 "$work"
created_user=0
installed=0
program_pid=""

fail() {
    echo "package test: FAILED: $*" >&2
    exit 1
}

if ((EUID == 0)); then
    as_root=()
elif sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    as_root=(none)
fi

# shellcheck source=x11-session.sh
source "$root/scripts/x11-session.sh"

cleanup() {
    set +e
    [[ -n "$program_pid" ]] && kill -9 "$program_pid" 2>/dev/null
    x11_session_stop
    if ((installed)); then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y lumarick >/dev/null 2>&1
    fi
    ((created_user)) && userdel -r "$test_user" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
# Ended from outside (the time bound of scripts/test.sh): still purge the package and the test user.
trap 'exit 1' INT TERM

echo "--- building the package"
package=$(scripts/package.sh | tail -n 1)
[[ -f "$package" ]] || fail "no package was built"
echo "$package"
dpkg-deb --info "$package" | sed -n '/Package:/,$p'

echo "--- lintian"
lintian --fail-on error --tag-display-limit 0 "$package" || fail "lintian reports errors"

echo "--- what the package holds"
dpkg-deb --contents "$package" | awk '{print $6}'
tree=$work/tree
dpkg-deb -x "$package" "$tree"
desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" || fail "desktop file"
appstreamcli validate --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream file"
for size in 16 22 24 32 48 64 128 256; do
    [[ -s "$tree/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ]] || fail "no ${size}x$size icon"
done
[[ -s "$tree/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ]] || fail "no scalable icon"
gzip -t "$tree/usr/share/man/man1/lumarick.1.gz" || fail "manual page"

if [[ "${as_root[*]}" == none ]]; then
    echo "package test: install check skipped: it needs root or sudo without a password"
    exit 0
fi
if dpkg-query -W -f='${db:Status-Status}' lumarick 2>/dev/null | grep -qx installed; then
    echo "package test: install check skipped: a lumarick package is installed already"
    exit 0
fi

echo "--- installing"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
    --no-install-recommends "$(realpath "$package")" </dev/null || fail "apt cannot install the package"
installed=1
[[ -x /usr/bin/lumarick ]] || fail "/usr/bin/lumarick is missing"
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "installed desktop file"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" || fail "installed AppStream file"

# The ordinary user who starts it, with a home and a runtime folder of their own.
if ((EUID == 0)); then
    if ! id "$test_user" >/dev/null 2>&1; then
        useradd --create-home --shell /bin/bash "$test_user" || fail "cannot create the test user"
        created_user=1
    fi
    user_home=$(getent passwd "$test_user" | cut -d: -f6)
    run_as=(runuser -u "$test_user" --)
else
    user_home=$work/home
    mkdir -p "$user_home"
    run_as=()
fi
runtime=$work/runtime
mkdir -p "$runtime"
chmod 0700 "$runtime"
((EUID == 0)) && chown "$(id -u "${test_user}")" "$runtime"

echo "--- starting /usr/bin/lumarick as $("${run_as[@]}" id -un) under Xvfb"
x11_session_start "$probe" || fail "no X session"
chmod 0755 "$X11_SESSION_DIR"
log=$work/lumarick.log
pid_file=$work/lumarick.pid
touch "$pid_file"
((EUID == 0)) && chown "$(id -u "${test_user}")" "$pid_file"
# The shell hands its own process id on to the program, so that the signals below reach it and
# not runuser.
"${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$user_home" USER="$("${run_as[@]}" id -un)" \
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
    sh -c 'echo $$ >"$0"; exec /usr/bin/lumarick' "$pid_file" >"$log" 2>&1 </dev/null &
launcher=$!
for ((i = 0; i < 50; i++)); do
    program_pid=$(cat "$pid_file")
    [[ -n "$program_pid" ]] && break
    sleep 0.1
done
[[ -n "$program_pid" ]] || fail "the program did not start"

entry=$user_home/.config/autostart/$app_id.desktop
store=$user_home/.config/Quorvel/Lumarick.sqlite3
for ((i = 0; i < 300; i++)); do
    [[ -f "$entry" && -f "$store" ]] && break
    kill -0 "$program_pid" 2>/dev/null || { cat "$log"; fail "the program ended at once"; }
    sleep 0.1
done
[[ -f "$entry" ]] || { cat "$log"; fail "no auto-start entry $entry within 30 s"; }
[[ -f "$store" ]] || { cat "$log"; fail "no store $store within 30 s"; }
cat "$entry"
grep -qx 'Exec="/usr/bin/lumarick"' "$entry" || fail "the auto-start entry does not start /usr/bin/lumarick"
grep -q '^Hidden' "$entry" && fail "the auto-start entry is switched off"
desktop-file-validate "$entry" || fail "the auto-start entry is not a valid desktop file"
if ((EUID == 0)); then
    [[ "$(stat -c %U "$entry")" == "$test_user" ]] || fail "the entry does not belong to the user"
fi

# SIGINT stores everything and ends the program without a message.
kill -INT "$program_pid"
for ((i = 0; i < 100; i++)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end within 10 s of SIGINT"
program_pid=""
wait "$launcher" || true
x11_session_stop

echo "--- removing the package"
before=$(sha256sum "$store" "$entry")
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y lumarick \
    </dev/null || fail "apt cannot remove the package"
installed=0
[[ -e /usr/bin/lumarick ]] && fail "/usr/bin/lumarick is still there"
[[ "$(sha256sum "$store" "$entry")" == "$before" ]] || fail "removing the package touched the user's files"
echo "package test: passed"
