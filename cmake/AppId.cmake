# The reverse-DNS id desktops know the program by (desktop file, icon, AppStream, auto-start entry).
# Included by the main build and by the Windows store build, so both name the same entry.
set(LUMARICK_APP_ID "example.quorvel.Lumarick")
