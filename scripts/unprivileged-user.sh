# The unprivileged user that root hands over to what it must not run itself: sway refuses root, and
# permission bits stop anyone but root. Sourced by lib/session.sh and test.sh (bash).
#   unprivileged_user   makes the user lumarick-e2e on first use and prints its name; fails (with a
#                       message) when it cannot be made

UNPRIVILEGED_USER=lumarick-e2e

unprivileged_user() {
    if ! id -u "$UNPRIVILEGED_USER" >/dev/null 2>&1; then
        useradd --system --user-group --create-home --home-dir "/var/lib/$UNPRIVILEGED_USER" \
            --shell /usr/sbin/nologin "$UNPRIVILEGED_USER" ||
            { echo "cannot create the user $UNPRIVILEGED_USER" >&2; return 1; }
    fi
    echo "$UNPRIVILEGED_USER"
}
