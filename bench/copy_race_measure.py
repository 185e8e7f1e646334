# Measurements of bench/copy-race.sh, run with the system's Python (its sqlite3 module reads the store).
#   copy_race_measure.py PLATFORM STORE ROWS COMMAND [ARG...]
# PLATFORM is x11 (copies with xclip) or wayland (copies with wl-copy); each command appends its
# figures to the file ROWS (one JSON object a line), and "table" prints them.
#   idle PID SECONDS       CPU and context switches a minute with a short text on the clipboard
#   latency                copy -> text in ClipEntry0, 3 x 50 copies at random moments
#   maximum N              writes ClipEntriesMax = N (while the program is not running)
#   pairs                  20 trials of two copies 20 ms apart
#   burst PID X11PROBE     500 copies one after the other, the UI thread pinged meanwhile
#   table TITLE            prints the figures gathered so far
import json
import os
import random
import re
import sqlite3
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import PRODUCT  # noqa: E402
from clipboard_measure import context_switches, cpu_ms, percentile  # noqa: E402

SLOTS = 101                  # ClipEntry0 … ClipEntry100, the most a list can hold
POLL_S = 0.002


class Store:
    """The store as another program reads it: one read-only connection, kept for the whole run so
    that a poll costs one query and not an open."""

    def __init__(self, path):
        self.con = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=1)
        self.paths = [PRODUCT + f"ClipEntry{n}" for n in range(SLOTS)]

    @staticmethod
    def text(data):
        data = data if isinstance(data, bytes) else str(data).encode()
        # The program writes a terminating NUL after a text that ends in NUL; readers drop one.
        return data[:-1] if data.endswith(b"\0") else data

    def top(self):
        try:
            row = self.con.execute("SELECT data FROM vals WHERE path=? AND name=?",
                                   (self.paths[0], "ClipEntry0")).fetchone()
        except sqlite3.Error:
            return None
        return None if row is None else self.text(row[0])

    def clip_list(self):
        """The Clip-List's used slots in order: [(slot, text)]; None when the store could not be read."""
        marks = ",".join("?" * SLOTS)
        try:
            rows = self.con.execute(f"SELECT path, name, data FROM vals WHERE path IN ({marks})",
                                    self.paths).fetchall()
        except sqlite3.Error:
            return None
        entries = []
        for path, name, data in rows:
            slot = int(path[len(PRODUCT) + len("ClipEntry"):])
            if name == f"ClipEntry{slot}":
                entries.append((slot, self.text(data)))
        return sorted(entries)

    def wait_top(self, expected, timeout):
        """Seconds from now until ClipEntry0 holds the text; None when it did not within the timeout."""
        start = time.monotonic()
        while True:
            if self.top() == expected:
                return time.monotonic() - start
            if time.monotonic() - start > timeout:
                return None
            time.sleep(POLL_S)

    def settle(self, quiet, limit):
        """Waits until the Clip-List has not changed for QUIET seconds (at most LIMIT seconds); returns
        the list, the seconds from the call to its last change, and whether it settled."""
        start = last_change = time.monotonic()
        seen = self.clip_list()
        while time.monotonic() - last_change < quiet:
            if time.monotonic() - start > limit:
                return seen, last_change - start, False
            time.sleep(0.02)
            now = self.clip_list()
            if now != seen:
                seen, last_change = now, time.monotonic()
        return seen, last_change - start, True


def copy(platform, text):
    """Makes TEXT the clipboard's content. Both tools leave a child behind to serve it, which ends
    when the next copy takes the clipboard. wl-copy returns once the compositor has confirmed its
    selection; xclip forks first, and its child takes the selection about a millisecond after the
    parent has returned (seen with strace), so a time from xclip's return includes that."""
    if platform == "x11":
        command = ["xclip", "-selection", "clipboard", "-i"]
        subprocess.run(command, input=text, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=10)
    else:
        # As an argument, not through stdin: from stdin wl-copy would guess the type by running
        # another program first.
        subprocess.run(["wl-copy", text.decode()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=10)


def add_row(rows, measure, figure, goal, met):
    with open(rows, "a") as f:
        f.write(json.dumps({"measure": measure, "figure": figure, "goal": goal, "met": met}) + "\n")


def run_ms(pid):
    """The time all threads have run, in ms: to the nanosecond, where the clock ticks of
    /proc/PID/stat charge a whole 10 ms tick to a thread that happened to run when it struck, so
    that a few ms a minute read as 0 or 10 by chance."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total / 1e6


def idle(platform, store, rows, pid, seconds):
    pid, seconds = int(pid), int(seconds)
    text = b"a short text on the clipboard"
    copy(platform, text)
    if store.wait_top(text, 10) is None:
        raise SystemExit("copy-race: the short text never reached the store")
    # The store's journal is emptied once its writes have been quiet for 10 s: that belongs to the
    # copy, not to the idle hours after it.
    time.sleep(12)
    before = run_ms(pid), cpu_ms(pid), context_switches(pid)
    time.sleep(seconds)
    after = run_ms(pid), cpu_ms(pid), context_switches(pid)
    ran, ticked, switches = ((a - b) * 60 / seconds for a, b in zip(after, before))
    add_row(rows, f"idle, a short text on the clipboard ({seconds} s)",
            f"{ran:.1f} ms CPU a minute ({ticked:.0f} ms in clock ticks), {switches:.0f} context switches a minute",
            "0 ms (less than one 10 ms clock tick), ≤ 150", ran < 10 and switches <= 150)


def latency(platform, store, rows):
    rounds, missed = [], 0
    nonce = random.randrange(1 << 30)
    for r in range(3):
        times = []
        for n in range(50):
            # A random wait longer than the program's 250 ms ticks, so that the copies fall at every
            # phase of whatever it does periodically.
            time.sleep(random.uniform(0.0, 0.3))
            text = f"latency {nonce} {r}-{n:02d}".encode()
            copy(platform, text)
            taken = store.wait_top(text, 5)
            if taken is None:
                missed += 1
            else:
                times.append(taken * 1000)
        rounds.append(times)
        time.sleep(1)
    every = [t for times in rounds for t in times]
    if not every:
        add_row(rows, "copy → in the store, 3 × 50 copies", "no copy reached the store within 5 s",
                "p50 ≤ 30 ms, p95 ≤ 60 ms", False)
        return
    p50, p95 = percentile(every, 0.5), percentile(every, 0.95)
    per_round = ", ".join(f"{percentile(t, 0.5):.0f}/{percentile(t, 0.95):.0f}" for t in rounds if t)
    figure = (f"p50 {p50:.0f} ms, p95 {p95:.0f} ms (min {min(every):.0f}, max {max(every):.0f};"
              f" rounds p50/p95 {per_round})")
    if missed:
        figure += f"; {missed} of 150 not in the store within 5 s"
    add_row(rows, "copy → in the store, 3 × 50 copies", figure, "p50 ≤ 30 ms, p95 ≤ 60 ms",
            p50 <= 30 and p95 <= 60 and missed == 0)


def maximum(store_path, value):
    con = sqlite3.connect(store_path, timeout=5)
    con.execute("INSERT OR IGNORE INTO keys VALUES(?)", (PRODUCT + "Intern",))
    con.execute("INSERT OR REPLACE INTO vals VALUES(?, ?, 1, ?)", (PRODUCT + "Intern", "ClipEntriesMax",
                                                                   value.encode()))
    con.commit()
    con.close()


def pairs(platform, store, rows):
    both = in_order = 0
    apart = []
    nonce = random.randrange(1 << 30)
    for trial in range(20):
        time.sleep(random.uniform(0.1, 0.6))
        first, second = f"pair {nonce} {trial:02d} first".encode(), f"pair {nonce} {trial:02d} second".encode()
        copy(platform, first)
        returned = time.monotonic()
        time.sleep(max(0.0, returned + 0.020 - time.monotonic()))
        copy(platform, second)
        apart.append((time.monotonic() - returned) * 1000)
        store.wait_top(second, 5)
        # The first may still come in after the second: wait until the list is still.
        entries, _, _ = store.settle(0.5, 3)
        slots = {text: slot for slot, text in reversed(entries or [])}
        if first in slots and second in slots:
            both += 1
            in_order += slots[second] < slots[first]
    # The second copy starts 20 ms after the first returned; the copying tool's own time comes on top.
    apart.sort()
    add_row(rows, "two copies 20 ms apart, 20 trials: both recorded (in order)",
            f"{both} of 20 ({in_order}); the second returned {apart[10]:.0f} ms after the first (median)",
            "20 of 20", both == 20 and in_order == 20)


class Pinger:
    """Pings the UI thread with x11probe ping-stall in back-to-back stretches of a second until
    stopped: a stretch reports only when it is over, and the burst's length is not known
    beforehand. A ping under way when a stretch ends is waited for, so no stall falls between."""

    def __init__(self, probe, pid, window):
        self.command = [probe, "ping-stall", str(pid), "1000"] + ([window] if window else [])
        self.stop = threading.Event()
        self.longest = 0.0
        self.pings = 0
        self.failed = None
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def run(self):
        while not self.stop.is_set():
            r = subprocess.run(self.command, capture_output=True, text=True, timeout=60)
            found = re.search(r"pings=(\d+) median_ms=\S+ max_ms=(\S+)", r.stdout)
            if r.returncode != 0 or not found:
                self.failed = (r.stderr or r.stdout).strip()
                return
            self.pings += int(found.group(1))
            self.longest = max(self.longest, float(found.group(2)))

    def finish(self):
        self.stop.set()
        self.thread.join()


def main_window(pid):
    """Wayland: shows the main window once through the tray item and returns its X window (it runs on
    XWayland), the window to ping: there is no tray icon window there."""
    def bus(*args):
        r = subprocess.run(["dbus-send", "--session", "--print-reply", *args], capture_output=True, text=True,
                           timeout=10)
        return r.stdout if r.returncode == 0 else ""
    items = bus("--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                "string:RegisteredStatusNotifierItems")
    for name in re.findall(r'"(:[0-9.]+)', items):
        bus(f"--dest={name}", "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0")
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid),
                            "--name", "^Lumarick$"], capture_output=True, text=True)
    windows = found.stdout.split()
    if not windows:
        raise SystemExit("copy-race: the main window did not show")
    time.sleep(1)  # its first build belongs to no figure
    return windows[0]


def burst(platform, store, rows, pid, probe):
    window = main_window(pid) if platform == "wayland" else None
    texts = [f"fast-{n:04d}".encode() for n in range(1, 501)]
    pinger = Pinger(probe, pid, window)
    time.sleep(0.3)
    start = time.monotonic()
    for text in texts:
        copy(platform, text)
    took = time.monotonic() - start
    entries, settled_after, settled = store.settle(1.0, 6)
    pinger.finish()
    stall = None if pinger.failed is not None else (pinger.longest, pinger.pings)
    judge_burst(rows, f"500 copies in {took:.1f} s", texts, entries or [], settled_after, settled,
                stall, pinger.failed)


def judge_burst(rows, title, texts, entries, settled_after, settled, stall, failed):
    """The rows of a burst of TEXTS (in copy order) from the Clip-List ENTRIES [(slot, text)]."""
    # Slots past the last entry are free, empty or missing; an empty one among the entries is the
    # empty clipboard's entry, which only ClipEntry0 may be.
    slots = dict(entries)
    seen = [slots.get(n, b"") for n in range(SLOTS)]
    while len(seen) > 1 and seen[-1] == b"":
        seen.pop()
    empty_inside = sum(1 for text in seen[1:] if text == b"")
    seen = [text for text in seen if text]

    order = {text: n for n, text in enumerate(texts)}
    last = set(texts[-100:])
    found = [order[text] for text in seen if text in last]
    breaks = sum(1 for newer, older in zip(found, found[1:]) if newer <= older)
    duplicates = len(seen) - len(set(seen))
    recorded = sum(1 for text in seen if text in order)

    add_row(rows, f"{title}: of the last 100, in the Clip-List", f"{len(found)}", "≥ 95", len(found) >= 95)
    if len(found) < 2:
        add_row(rows, f"{title}: those found in copy order, newest first", "– (too few found)", "yes", None)
    else:
        add_row(rows, f"{title}: those found in copy order, newest first",
                "yes" if breaks == 0 else f"no, {breaks} out of order", "yes", breaks == 0)
    figure = f"{duplicates}"
    if duplicates:
        twice = sorted({text for text in seen if seen.count(text) > 1})
        figure += " (" + ", ".join(f"{text.decode(errors='replace')!r} {seen.count(text)} times" for text in twice[:3])
        figure += ", …)" if len(twice) > 3 else ")"
    add_row(rows, f"{title}: duplicates in the Clip-List", figure, "0", duplicates == 0)
    if stall is None:
        add_row(rows, f"{title}: UI thread's longest stall", f"not measured ({failed})", "≤ 50 ms", False)
    else:
        add_row(rows, f"{title}: UI thread's longest stall", f"{stall[0]:.0f} ms ({stall[1]} pings)",
                "≤ 50 ms", stall[0] <= 50)
    note = (f"{recorded} of the 500 in the list ({SLOTS} slots), the last copy {'' if seen[:1] == texts[-1:] else 'not '}"
            f"on top; the list settled {settled_after * 1000:.0f} ms after the last copy returned")
    if not settled:
        note += ", and was still changing 6 s after it"
    if empty_inside:
        note += f"; {empty_inside} empty entries below the top"
    add_row(rows, f"{title}: for comparison", note, "", None)


def table(rows, title):
    print(f"\n{title}\n")
    print("| measure | figure | goal | met |")
    print("|---|---|---|---|")
    if not os.path.exists(rows):
        return
    for line in open(rows):
        row = json.loads(line)
        met = {True: "yes", False: "no", None: ""}[row["met"]]
        print(f"| {row['measure']} | {row['figure']} | {row['goal']} | {met} |")


def main():
    platform, store_path, rows, command, *args = sys.argv[1:]
    if command == "maximum":
        maximum(store_path, *args)
    elif command == "table":
        table(rows, *args)
    else:
        store = Store(store_path)
        {"idle": idle, "latency": latency, "pairs": pairs, "burst": burst}[command](platform, store, rows, *args)


if __name__ == "__main__":
    main()
