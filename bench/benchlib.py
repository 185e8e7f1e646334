# What the Python parts of the X11 benchmarks share (clipboard_measure.py, held_store_measure.py):
# the store read as another program would, and copies made with xclip.
import os
import sqlite3
import subprocess
import tempfile

PRODUCT = "Software\\Quorvel\\Lumarick\\"


def stored(store, section, name):
    """The bytes of a stored value; None when there is none or the store could not be read."""
    try:
        con = sqlite3.connect(f"file:{store}?mode=ro", uri=True, timeout=1)
        row = con.execute("SELECT data FROM vals WHERE path=? AND name=?", (PRODUCT + section, name)).fetchone()
        con.close()
    except sqlite3.Error:
        return None
    if row is None:
        return None
    return row[0] if isinstance(row[0], bytes) else str(row[0]).encode()


def top_entry(store):
    return stored(store, "ClipEntry0", "ClipEntry0")


def copy(text):
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(text)
    subprocess.run(["sh", "-c", 'xclip -selection clipboard -i "$1" >/dev/null 2>&1', "sh", f.name], check=True)
    os.unlink(f.name)


def status_kb(pid, key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0
