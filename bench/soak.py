# The rounds of bench/soak.sh, run with the system's Python (its sqlite3 module reads the store).
#   soak.py ROUNDS SECONDS SEED PROGRAM X11PROBE OWNER WORK [--wayland] [--long]
# --long: one instance of the program for SECONDS, never restarted, its resources sampled (ROUNDS is
# not used).
# OWNER is clipowner on X11, wloffer on Wayland (--wayland: the session is sway's, the copies are made
# with wl-copy and the user-interface thread is pinged through the main window on XWayland). The
# session and the program's folders (HOME, XDG_*) are set up by soak.sh; this process and all it
# starts are one process group, which soak.sh ends when it stops.
import codecs
import os
import random
import re
import select
import signal
import sqlite3
import statistics
import subprocess
import sys
import threading
import time

PRODUCT = "Software\\Quorvel\\Lumarick\\"
LIMIT = 16362                # characters an entry keeps
MAXIMUM = 99                 # ClipEntriesMax: slots 0 … 99, the most the settings allow
TERMINATED = "Lumarick terminated by Task Manager"
# The hostile owners of each platform; each round has every one of them in random order.
KINDS = {
    "x11": ["late", "silent", "incr", "invalid", "nuls", "image", "secret", "flood", "wrong-type", "targets"],
    "wayland": ["late", "silent", "open", "big", "invalid", "nuls", "image", "secret", "flood", "types"],
}
KIND_NAMES = {
    "text": "plain text", "recopy": "an earlier text again",
    "late": "answers after 1.5 s", "silent": "never answers", "incr": "INCR transfer of 5 MB",
    "invalid": "invalid UTF-8", "nuls": "NULs in the text", "image": "image only",
    "secret": "password manager's secret", "flood": "1000 owner changes a second for 5 s",
    "wrong-type": "answer of a wrong property type", "targets": "TARGETS list of 10000 atoms",
    "open": "writes its text, never closes the pipe", "big": "a text of 5 MB", "types": "1000 offered forms, the text last",
}
SLOW_MS = 20                 # pings slower than this are placed in the step they fell in
SAMPLE_S = 30                # --long: resources sampled about this often, between steps
CHECK_S = 60                 # --long: the store checked about this often
SETTLE_S = 600               # --long: the RSS slope is also given without the run's first 10 minutes
ENDS = {"SIGKILL": signal.SIGKILL, "SIGTERM": signal.SIGTERM, "SIGINT": signal.SIGINT}
# A picture of 1 x 1 pixel in PNG form.
PNG = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
                    "53de0000000c4944415408d763f8cfc0000003010100" "18dd8db00000000049454e44ae426082")
WORDS = ["clip", "soak", "Bäcker", "Größe", "naïve", "€uro", "日本語", "😀", "line\nbreak", "tab\there",
         "  spaces  ", "quote\"d", "back\\slash", "'single'", "%s%d", "DROP TABLE vals;", "ñ", "Ω", "\u200b"]


class Stop(Exception):
    """The program was ended while a step waited for it."""


def one_per_byte(error):
    return "\ufffd" * (error.end - error.start), error.end


# Qt reads each byte of a broken UTF-8 sequence as one U+FFFD (Python's "replace" gives one for the
# longest valid start of a sequence, as in b"\xe2\x82").
codecs.register_error("one-per-byte", one_per_byte)


def stored_form(data):
    """What the program keeps of the bytes an owner offered: UTF-8 read with replacements, cut.
    LIMIT characters come from at most 4 bytes each: the rest need not be decoded."""
    return data[:LIMIT * 4 + 4].decode("utf-8", errors="one-per-byte")[:LIMIT].encode("utf-8")


def status_kb(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Soak:
    def __init__(self, rounds, seconds, seed, program, probe, owner, work, platform):
        self.rounds, self.seconds, self.seed = rounds, seconds, seed
        self.program, self.probe, self.helper, self.work = program, probe, owner, work
        self.platform = platform
        self.copier = "xclip" if platform == "x11" else "wl-copy"
        self.window = None         # on Wayland: the main window (XWayland) that is pinged
        self.rng = random.Random(seed)
        self.store = os.path.join(os.environ["XDG_CONFIG_HOME"], "Quorvel", "Lumarick.sqlite3")
        self.log = open(os.path.join(work, "lumarick.log"), "ab")
        self.proc = None
        self.owners = []           # every clipowner started, to end them all at the end
        self.step = 0              # number of the step, the order key of what it offers
        self.offered = {}          # stored form -> order keys (step, n) of every offering
        self.confirmed = {}        # stored form -> order key of its last seen taking-in
        self.plain = []            # plain texts copied so far, for copies of an earlier text
        self.secrets = []
        self.kills = {name: 0 for name in ENDS}
        self.kinds = {name: 0 for name in ["text", "recopy"] + KINDS[platform]}
        self.flood_changes = 0
        self.checked = 0
        self.lost = []             # (round, what)
        self.wrong = []            # (round, what)
        self.missed = []           # copies never taken in while the program ran
        self.in_flight = 0
        self.in_flight_taken = 0   # texts of those the restarted program took in
        self.unclean = []
        self.stalls = []           # longest ping of each round
        self.stall_steps = []      # the step under way at each of them
        self.timeline = []         # (time, what): the steps and starts, to place the stalls
        self.slow = {}             # step kind -> its longest ping over SLOW_MS
        self.ui_use = {}           # step kind -> most ms the UI thread ran, and waited for a CPU, in one step
        self.pings = 0
        self.arrivals = {}         # step kind -> ms from the copy (the owner ready) to the text in the store
        self.peak_kb = 0
        self.killed = threading.Event()
        self.flooding = None       # a flood owner whose flood has not ended yet
        self.pending = None        # (stored form, seconds, kind) of the copy the program must take
        self.flood_base = ""
        self.begun = time.monotonic()
        self.round = -1
        # --long: (seconds since the start, RSS kB, descriptors, threads, its anonymous part kB)
        self.samples = []
        self.settled = None        # --long: index of the first sample after every kind has run once
        self.wal_max = 0           # --long: the write-ahead log's largest size seen, bytes
        self.checks = 0
        self.ending = ""           # --long: how the program was ended, and how long that took

    # ---- the store, read as another program would ----

    def top(self):
        """The stored top entry; None when there is none (or the store could not be read)."""
        for _ in range(3):
            try:
                con = sqlite3.connect(f"file:{self.store}?mode=ro", uri=True, timeout=1)
                row = con.execute("SELECT data FROM vals WHERE path=? AND name=?",
                                  (PRODUCT + "ClipEntry0", "ClipEntry0")).fetchone()
                con.close()
                return None if row is None else self.value_bytes(row[0])
            except sqlite3.Error:
                time.sleep(0.01)
        return None

    def note(self, text):
        """A line in the program's output file, so that its messages show what was going on."""
        self.log.write(f"soak {time.monotonic() - self.begun:8.3f} s, round {self.round + 1}: {text}\n".encode())
        self.log.flush()

    @staticmethod
    def value_bytes(data):
        data = data if isinstance(data, bytes) else str(data).encode()
        return data[:-1] if data.endswith(b"\0") else data

    def set_value(self, section, name, value):
        con = sqlite3.connect(self.store, timeout=5)
        con.execute("INSERT OR IGNORE INTO keys VALUES(?)", (PRODUCT + section,))
        con.execute("INSERT OR REPLACE INTO vals VALUES(?, ?, 1, ?)", (PRODUCT + section, name, value))
        con.commit()
        con.close()

    # ---- the program ----

    def start_program(self):
        self.killed.clear()
        self.note("start")
        self.timeline.append((time.monotonic(), "start-up"))
        self.proc = subprocess.Popen([self.program], stdout=self.log, stderr=self.log, stdin=subprocess.DEVNULL)
        self.started = time.monotonic()

    def wait_icon(self):
        left = max(1, int(self.kill_at - time.monotonic()) + 1)
        if self.platform == "wayland":
            return self.wait_tray_item(min(30, left))
        r = subprocess.run([self.probe, "tray-icon", str(self.proc.pid), str(min(30, left))],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0

    @staticmethod
    def bus(*args):
        r = subprocess.run(["dbus-send", "--session", "--print-reply", *args], capture_output=True, text=True,
                           timeout=10)
        return r.stdout if r.returncode == 0 else ""

    def tray_item(self):
        """The bus name of the tray item the program registered with swaybar's watcher, or None."""
        items = self.bus("--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                         "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                         "string:RegisteredStatusNotifierItems")
        for name in re.findall(r'"(:[0-9.]+)', items):
            owner = self.bus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.GetConnectionUnixProcessID", f"string:{name}")
            if re.search(rf"uint32 {self.proc.pid}\b", owner):
                return name
        return None

    def wait_tray_item(self, seconds):
        """Wayland: waits for the program's tray item, then shows the main window through it: the
        window on XWayland that the pings go to (the tray item is no X window)."""
        end = time.monotonic() + seconds
        item = None
        while item is None:
            if time.monotonic() > end or self.killed.is_set() or self.proc.poll() is not None:
                return False
            item = self.tray_item()
            if item is None:
                time.sleep(0.05)
        self.bus(f"--dest={item}", "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0")
        windows = self.find_windows("^Lumarick$", end - time.monotonic())
        self.window = windows[0] if windows else None
        return self.window is not None

    def find_windows(self, title, seconds):
        """The program's visible windows with this title (a regular expression), waited for."""
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.proc.poll() is None:
            # xdotool dies of BadWindow when a window goes away during its search, as the owners'
            # windows do all the time here: search again rather than take that for no window.
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid),
                                    "--name", title], capture_output=True, text=True, timeout=10)
            windows = found.stdout.split()
            if windows:
                return windows
            time.sleep(0.1)
        return []

    def sample_memory(self):
        while self.proc is not None and self.proc.poll() is None and not self.killed.is_set():
            self.peak_kb = max(self.peak_kb, status_kb(self.proc.pid, "VmHWM"))
            # The log grows between checkpoints only: a coarser sampling would miss its peaks.
            try:
                self.wal_max = max(self.wal_max, os.path.getsize(self.store + "-wal"))
            except OSError:
                pass
            time.sleep(0.1)

    def step_at(self, moment):
        what = "start-up"
        for t, kind in self.timeline:
            if t > moment:
                break
            what = kind
        return what

    def ui_thread_times(self):
        """Milliseconds the user-interface (main) thread has run, and has waited for a CPU."""
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/schedstat") as f:
                ran, waited = f.read().split()[:2]
            return int(ran) / 1e6, int(waited) / 1e6
        except (OSError, ValueError):
            return None

    def end_program(self, name):
        self.note(name)
        self.peak_kb = max(self.peak_kb, status_kb(self.proc.pid, "VmHWM"))
        self.killed.set()
        self.proc.send_signal(ENDS[name])

    def wait_for_end(self, name):
        """Answers the SIGTERM message and waits for the program to end; notes an unclean end."""
        if name == "SIGTERM":
            windows = self.find_windows(f"^{TERMINATED}$", 15)
            if not windows and self.proc.poll() is None:
                self.unclean.append((self.round, "no message after SIGTERM"))
            # Return answers the message once it has the keyboard; the window manager may not have
            # taken the new window in yet, so activate it and try again until the program ends.
            for _ in range(10 if windows else 0):
                if self.proc.poll() is not None:
                    break
                for window in windows:
                    subprocess.run(["xdotool", "windowactivate", window], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=10)
                time.sleep(0.3)
                subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=10)
                try:
                    self.proc.wait(timeout=1.5)
                except subprocess.TimeoutExpired:
                    pass
        try:
            code = self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.unclean.append((self.round, f"still running 20 s after {name}"))
            self.proc.kill()
            self.proc.wait()
            return
        if name != "SIGKILL" and code != 0:
            self.unclean.append((self.round, f"exit status {code} after {name}"))

    # ---- clipboard owners ----

    def offer(self, data, n=0):
        form = stored_form(data)
        self.offered.setdefault(form, []).append((self.step, n))
        return form

    def copy(self, data):
        path = os.path.join(self.work, "copy.bin")
        with open(path, "wb") as f:
            f.write(data)
        # xclip and wl-copy leave a child behind as the owner; it ends when another program takes the
        # clipboard.
        if self.platform == "wayland":
            with open(path, "rb") as f:
                subprocess.run(["wl-copy"], stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               check=True, timeout=10)
        else:
            subprocess.run(["xclip", "-selection", "clipboard", "-i", path], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=10)

    def own(self, *args):
        owner = subprocess.Popen([self.helper, *args], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, bufsize=0,
                                 stderr=self.log)
        # Owners end when another takes the clipboard: reap them as the run goes on.
        self.owners = [o for o in self.owners if o.poll() is None] + [owner]
        line = self.read_line(owner, 10)
        if line != "owned":
            raise RuntimeError(f"{os.path.basename(self.helper)} {args[0]} did not take the clipboard ({line!r})")
        return owner

    @staticmethod
    def read_line(owner, timeout):
        ready, _, _ = select.select([owner.stdout], [], [], timeout)
        return owner.stdout.readline().decode().strip() if ready else None

    def data_file(self, data):
        path = os.path.join(self.work, f"offer-{self.step}.bin")
        with open(path, "wb") as f:
            f.write(data)
        return path

    # ---- waiting for what the program does ----

    def watch(self, seconds, until=None):
        """Polls the top entry for `seconds` or until `until(top)`; notes every taking-in it sees."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.killed.is_set() or self.proc.poll() is not None:
                raise Stop()
            top = self.top()
            if top is not None and top in self.offered:
                self.confirmed[top] = max(self.offered[top])
            if until is not None and top is not None and until(top):
                return True
            time.sleep(0.02)
        return until is None

    def expect(self, form, seconds, kind, late=""):
        """Waits until the stored top entry is `form`. A copy gets there in about half a second; the
        bounds are generous, for a busy machine, and only matter when it never does."""
        # Left pending when the end of the program comes first: the restarted program must take it.
        self.pending = (form, seconds, kind)
        began = time.monotonic()
        taken = self.watch(seconds, lambda top: top == form)
        if taken and not late:
            self.arrivals.setdefault(kind, []).append((time.monotonic() - began) * 1000)
        if not taken:
            self.missed.append((self.round, f"{kind}{late} not taken in within {seconds} s"))
        self.pending = None
        return taken

    def expect_in_flight(self):
        """The owner of the step that the last end cut short still holds the clipboard."""
        if self.flooding is not None:
            self.timeline.append((time.monotonic(), "flood"))
            last = self.flood_ended(self.flooding)
            self.pending = (stored_form(f"{self.flood_base} {last}".encode()), 8, "flood")
        if self.pending is not None:
            form, seconds, kind = self.pending
            self.timeline.append((time.monotonic(), kind))
            if self.expect(form, seconds + 2, kind, " (in flight at the last end)"):
                self.in_flight_taken += 1

    def hold(self, what):
        """Keeps an owner that gives no text on the clipboard: nothing of it may be taken in, not
        even an empty entry (that is for an empty clipboard)."""
        before = self.top()
        self.watch(self.rng.uniform(0.5, 1.5))
        after = self.top()
        if after is not None and after != before and (after == b"" or after not in self.offered):
            self.wrong.append((self.round, f"{what} was taken in as {after[:40]!r}"))

    # ---- the steps ----

    def text(self):
        words = self.rng.choices(WORDS, k=self.rng.randint(1, 12))
        body = " ".join(words) * self.rng.choice([1, 1, 1, 10, 200])
        return f"soak {self.seed} step {self.step}: {body}".encode()

    def run_step(self, kind):
        self.step += 1
        self.kinds[kind] += 1
        self.note(f"step {self.step}: {kind}")
        self.timeline.append((time.monotonic(), kind))
        tag = f"soak {self.seed} step {self.step}"
        if kind in ("text", "recopy"):
            data = self.rng.choice(self.plain) if kind == "recopy" and self.plain else self.text()
            self.plain.append(data)
            form = self.offer(data)
            self.copy(data)
            self.expect(form, 8, kind)
        elif kind == "late":
            data = f"{tag}: answered after 1.5 s".encode()
            form = self.offer(data)
            self.own("late", "1500", data.decode())
            self.expect(form, 10, kind)
        elif kind == "silent":
            self.own("silent")
            self.hold("a silent owner")
        elif kind in ("incr", "big"):
            # Some characters of two, three and four bytes, so that the cuts meet sequences.
            pattern = f"{tag} ä€😀 ".encode()
            data = (pattern * (5 * 1024 * 1024 // len(pattern) + 1))[:5 * 1024 * 1024]
            form = self.offer(data)
            path = self.data_file(data)
            self.own("file", path)
            os.unlink(path)
            self.expect(form, 12, kind)
        elif kind == "invalid":
            data = tag.encode() + b": \xff lone \x80 over\xc0\xaf long \xed\xa0\x80 cut \xe2\x82 end \xf0\x9f\x98"
            form = self.offer(data)
            path = self.data_file(data)
            self.own("file", path)
            os.unlink(path)
            self.expect(form, 8, kind)
        elif kind == "nuls":
            data = b"\0" + tag.encode() + b": before\0after\0\0two"
            form = self.offer(data)
            path = self.data_file(data)
            self.own("file", path)
            os.unlink(path)
            self.expect(form, 8, kind)
        elif kind == "image":
            path = self.data_file(PNG)
            self.own("image", path)
            os.unlink(path)
            self.expect(b"", 8, kind)
        elif kind == "secret":
            secret = f"{tag}: hunter2 {self.rng.getrandbits(64):016x}"
            self.secrets.append(secret.encode())
            self.own("secret", secret)
            self.hold("a secret")
        elif kind == "flood":
            base = f"{tag} flood"
            for n in range(1, 6000):
                self.offer(f"{base} {n}".encode(), n)
            self.flooding = self.own("flood", "5000", "1000", base)
            self.flood_base = base
            self.watch(5.2)
            last = self.flood_ended(self.flooding)
            self.expect(stored_form(f"{base} {last}".encode()), 8, kind)
        elif kind == "wrong-type":
            self.own("wrong-type", f"{tag}: the wrong type")
            self.hold("an answer of the wrong type")
        elif kind in ("targets", "types"):
            # On Wayland each form is an event to every clipboard client: sway (libwayland 1.21) stops
            # serving a client whose buffer 10000 of them fill, and that is every client there is,
            # the copying tools too (the Wayland tier has the program recover from it once).
            count = "10000" if kind == "targets" else "1000"
            data = f"{tag}: behind {count} {kind}".encode()
            form = self.offer(data)
            self.own(kind, count, data.decode())
            self.expect(form, 8, kind)
        elif kind == "open":
            self.own("open", f"{tag}: written, the pipe never closed")
            self.hold("an owner that never closes its pipe")

    def flood_ended(self, owner):
        """Waits for the flood to end; the number of its last text."""
        line = self.read_line(owner, 7)
        match = re.fullmatch(r"last (\d+)", line or "")
        if not match:
            raise RuntimeError(f"the flood owner said {line!r}")
        last = int(match.group(1))
        self.flood_changes += last
        self.flooding = None
        # Offerings beyond the last were never made.
        for n in range(last + 1, 6000):
            self.offered.pop(stored_form(f"{self.flood_base} {n}".encode()), None)
        return last

    def steps(self):
        """Every hostile kind once in random order, each followed by one or two plain copies."""
        while True:
            kinds = KINDS[self.platform][:]
            self.rng.shuffle(kinds)
            for kind in kinds:
                yield kind
                for _ in range(self.rng.randint(1, 2)):
                    yield "recopy" if self.plain and self.rng.random() < 0.25 else "text"

    # ---- after each round ----

    def check_store(self):
        try:
            con = sqlite3.connect(f"file:{self.store}?mode=ro", uri=True, timeout=5)
            integrity = con.execute("PRAGMA integrity_check").fetchall()
            rows = dict(((p, n), d) for p, n, d in con.execute("SELECT path, name, data FROM vals"))
            con.close()
        except sqlite3.Error as e:
            self.wrong.append((self.round, f"store unreadable: {e}"))
            return False
        if integrity != [("ok",)]:
            self.wrong.append((self.round, f"integrity_check: {integrity}"))
            return False
        entries = []
        for n in range(MAXIMUM + 1):
            section = f"ClipEntry{n}"
            data = rows.get((PRODUCT + section, section))
            entries.append(b"" if data is None else self.value_bytes(data))
        used = len(entries)
        while used > 1 and entries[used - 1] == b"":
            used -= 1
        entries = entries[:used]
        bad = lambda what: self.wrong.append((self.round, what))
        # Every entry something an owner offered, at most the top one empty, none twice.
        for n, entry in enumerate(entries):
            if entry == b"" and n > 0:
                bad(f"an empty entry in slot {n} among the used ones")
            elif entry and entry not in self.offered:
                bad(f"slot {n} holds a text nobody copied: {entry[:200]!r}")
        texts = [e for e in entries if e]
        self.checked += len(texts)
        self.checks += 1
        if len(set(texts)) != len(texts):
            bad("an entry stands twice")
        # Newest first: each entry offered before the one above it (any offering of it may count).
        previous = (float("inf"), 0)
        for n, entry in enumerate(texts):
            if entry not in self.offered:
                continue
            fitting = [k for k in self.offered.get(entry, []) if k < previous]
            if not fitting:
                bad(f"entry {n} ({entry[:40]!r}) is not older than the one above it")
                break
            previous = max(fitting)
        # Lost: a text seen taken in that is gone while a text surely older than it is still kept.
        present = set(texts)
        newest_of = {e: max(self.offered.get(e, [(0, 0)])) for e in texts}
        for form, key in list(self.confirmed.items()):
            if form and form not in present and any(newest < key for newest in newest_of.values()):
                self.lost.append((self.round, f"{form[:60]!r} (taken in at step {key[0]})"))
                del self.confirmed[form]  # counted once
        # A password manager's secret never reaches the files.
        files = b""
        for suffix in ("", "-wal"):
            try:
                with open(self.store + suffix, "rb") as f:
                    files += f.read()
            except OSError:
                pass
        for secret in self.secrets:
            if secret in files:
                bad(f"a secret is in the store's files: {secret[:40]!r}")
        return True

    # ---- a round ----

    def round_once(self, number, end_name):
        self.round = number
        self.kill_at = time.monotonic() + self.rng.uniform(0.3, self.seconds)
        self.start_program()
        killer = threading.Timer(max(0.0, self.kill_at - time.monotonic()), self.end_program, [end_name])
        killer.start()
        threading.Thread(target=self.sample_memory, daemon=True).start()
        pinger = None
        done = []
        kind = None
        try:
            if not self.wait_icon():
                raise Stop()
            # The user-interface thread is pinged until just before the end comes.
            ping_ms = int((self.kill_at - time.monotonic() - 0.3) * 1000)
            if ping_ms >= 300:
                window = [self.window] if self.platform == "wayland" else []
                pinger = subprocess.Popen([self.probe, "ping-stall", str(self.proc.pid), str(ping_ms), *window,
                                           "--slow", str(SLOW_MS)],
                                          stdout=subprocess.PIPE, stderr=self.log, text=True)
            # A flood cut short goes on and must end before the next owner comes.
            self.expect_in_flight()
            for kind in self.steps():
                before = self.ui_thread_times()
                self.run_step(kind)
                after = self.ui_thread_times()
                done.append(kind)
                if before and after:
                    ran, waited = self.ui_use.get(kind, (0.0, 0.0))
                    self.ui_use[kind] = (max(ran, after[0] - before[0]), max(waited, after[1] - before[1]))
        except Stop:
            # The step under way when the end came: what it offered may or may not be taken in.
            if kind is not None:
                self.in_flight += 1
        killer.join()
        self.wait_for_end(end_name)
        self.kills[end_name] += 1
        if pinger is not None:
            out = pinger.communicate(timeout=40)[0]
            match = re.search(r"pings=(\d+) median_ms=([\d.]+) max_ms=([\d.]+) max_at_s=([\d.]+)", out)
            if "cut_short=1" in out:
                # A ping still waited when the end came: the stall lasted at least until then.
                self.note("a ping was still unanswered at the end")
            if match:
                self.pings += int(match.group(1))
                self.stalls.append(float(match.group(3)))
                self.stall_steps.append(self.step_at(float(match.group(4))))
            for ms, at in re.findall(r"slow_ms=([\d.]+) at_s=([\d.]+)", out):
                kind = self.step_at(float(at))
                self.slow[kind] = max(self.slow.get(kind, 0.0), float(ms))
        self.check_store()
        stall = f"{self.stalls[-1]:.1f} ms ({self.stall_steps[-1]})" if pinger is not None and self.stalls else "-"
        print(f"round {number + 1:3d}: {end_name} after {self.kill_at - self.started:5.1f} s, "
              f"{len(done):2d} steps done, lost so far {len(self.lost) + len(self.missed)}, "
              f"wrong so far {len(self.wrong)}, longest ping {stall}", flush=True)

    def prepare(self):
        """A first start makes the store; then no start-help window, and the largest Clip-List."""
        self.kill_at = time.monotonic() + 30
        self.start_program()
        if not self.wait_icon():
            raise RuntimeError("the first start showed no tray icon")
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(timeout=20)
        self.set_value("Intern", "StartHelp", b"No")
        self.set_value("Intern", "ClipEntriesMax", str(MAXIMUM).encode())

    def run(self):
        self.prepare()
        ends = [list(ENDS)[i % len(ENDS)] for i in range(self.rounds)]
        self.rng.shuffle(ends)
        for number in range(self.rounds):
            self.round_once(number, ends[number])
        self.report()
        return 1 if self.lost or self.missed or self.wrong or self.unclean else 0

    # ---- one instance for the whole time ----

    def sample(self):
        """What the running program holds, sampled between steps, when no owner's transfer is open."""
        pid = self.proc.pid
        try:
            fds = len(os.listdir(f"/proc/{pid}/fd"))
            threads = len(os.listdir(f"/proc/{pid}/task"))
        except OSError:
            return
        self.samples.append((time.monotonic() - self.started, status_kb(pid, "VmRSS"), fds, threads,
                             status_kb(pid, "RssAnon")))

    def keep_maps(self, name):
        """The program's mappings with their sizes, kept in the work folder: what grew, if RSS does."""
        try:
            with open(f"/proc/{self.proc.pid}/smaps", "rb") as f, open(os.path.join(self.work, name), "wb") as out:
                out.write(f.read())
        except OSError:
            pass

    def quit_program(self):
        """Ends the program as a user would: lumarick --quit where there is a session bus, else SIGINT."""
        # The sampling goes on until the end: the last save and checkpoint may be the log's largest.
        began = time.monotonic()
        if os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.note("lumarick --quit")
            how = "lumarick --quit"
            r = subprocess.run([self.program, "--quit"], stdout=self.log, stderr=self.log,
                               stdin=subprocess.DEVNULL, timeout=60)
            if r.returncode != 0:
                self.unclean.append((0, f"lumarick --quit exited with {r.returncode}"))
        else:
            self.note("SIGINT")
            how = "SIGINT"
            self.proc.send_signal(signal.SIGINT)
        try:
            code = self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.unclean.append((0, f"still running 20 s after {how}"))
            self.proc.kill()
            self.proc.wait()
            return
        if code != 0:
            self.unclean.append((0, f"exit status {code} after {how}"))
        self.ending = f"{how}, exit status {code}, ended {time.monotonic() - began:.1f} s after it was asked"

    def run_long(self):
        self.prepare()
        self.round = 0
        self.kill_at = time.monotonic() + self.seconds  # only the bound of the wait for the tray icon
        self.start_program()
        threading.Thread(target=self.sample_memory, daemon=True).start()
        if not self.wait_icon():
            raise RuntimeError("the program showed no tray icon")
        end = self.started + self.seconds
        self.sample()
        next_sample = next_check = time.monotonic() + SAMPLE_S
        done = set()
        try:
            for kind in self.steps():
                if time.monotonic() >= end:
                    break
                self.run_step(kind)
                done.add(kind)
                # After a plain copy the clipboard's owner has answered and the text is stored: no
                # transfer holds a descriptor or a thread of its own.
                now = time.monotonic()
                if kind not in ("text", "recopy"):
                    continue
                if now >= next_sample:
                    self.sample()
                    next_sample = now + SAMPLE_S
                    if self.settled is None and done >= set(KINDS[self.platform]):
                        self.settled = len(self.samples) - 1
                        self.keep_maps("smaps-start.txt")
                if now >= next_check:
                    self.check_store()
                    next_check = now + CHECK_S
        except Stop:
            self.unclean.append((0, f"the program ended by itself {time.monotonic() - self.started:.0f} s "
                                    f"after its start, status {self.proc.poll()}"))
        if self.proc.poll() is None:
            time.sleep(2)
            self.sample()
            self.keep_maps("smaps-end.txt")
            self.quit_program()
        self.check_store()
        self.report_long()
        return 1 if self.lost or self.missed or self.wrong or self.unclean else 0

    def report_long(self):
        print()
        print(f"Soak ({'X11' if self.platform == 'x11' else 'Wayland'}): one program instance for "
              f"{self.seconds:.0f} s, seed {self.seed}, {os.cpu_count()} cores")
        ran = self.samples[-1][0] if self.samples else 0
        print(f"  ran                    {ran:.0f} s; ended by {self.ending or '-'}")
        print("  steps                  " + ", ".join(f"{KIND_NAMES[k]} {v}" for k, v in self.kinds.items()) +
              f" ({self.flood_changes} owner changes in the floods)")
        print(f"  entries checked        {self.checked} ({self.checks} checks of up to {MAXIMUM + 1} entries, "
              f"every {CHECK_S} s while it ran and once after its end; integrity_check each time)")
        print(f"  entries lost           {len(self.lost) + len(self.missed)} (copies not taken in: {len(self.missed)})")
        print(f"  wrong entries          {len(self.wrong)}")
        if len(self.samples) >= 3:
            settled = self.samples[self.settled if self.settled is not None else 1]
            first, last = self.samples[0], self.samples[-1]
            mib = lambda kb: kb / 1024

            def slope(points, index=1):
                xs = [p[0] / 3600 for p in points]
                ys = [mib(p[index]) for p in points]
                return statistics.linear_regression(xs, ys).slope if len(points) >= 2 else float("nan")

            whole = slope(self.samples)
            later = [p for p in self.samples if p[0] >= SETTLE_S]
            print(f"  RSS                    {mib(first[1]):.1f} MiB at the tray icon, {mib(settled[1]):.1f} MiB "
                  f"after every kind of step once ({settled[0]:.0f} s), {mib(last[1]):.1f} MiB at the end; "
                  f"peak {self.peak_kb / 1024:.1f} MiB (VmHWM)")
            print(f"  RSS slope              {whole:+.2f} MiB per hour (least squares over {len(self.samples)} "
                  f"samples, about every {SAMPLE_S} s)" +
                  (f"; {slope(later):+.2f} MiB per hour without the first {SETTLE_S // 60} minutes "
                   f"({len(later)} samples)" if len(later) >= 3 else ""))
            # The heap's part (RssAnon) tells a leak from pages of the program's files read in once.
            print(f"  anonymous RSS          {mib(first[4]):.1f} MiB at the tray icon, {mib(last[4]):.1f} MiB at the "
                  f"end; slope {slope(self.samples, 4):+.2f} MiB per hour" +
                  (f", {slope(later, 4):+.2f} without the first {SETTLE_S // 60} minutes" if len(later) >= 3 else ""))
            for name, index in (("descriptors", 2), ("threads", 3)):
                values = [p[index] for p in self.samples]
                print(f"  {name:22s} {first[index]} at the tray icon, {settled[index]} after every kind of step "
                      f"once, {last[index]} at the end (samples from {min(values)} to {max(values)})")
            print(f"  write-ahead log        largest {self.wal_max / 1024:.0f} KiB (Lumarick.sqlite3-wal, "
                  f"every 100 ms)")
            same = all(last[i] == settled[i] for i in (2, 3))
            print(f"  goals                  nothing lost or wrong: "
                  f"{'met' if not (self.lost or self.missed or self.wrong) else 'missed'}; RSS slope ≤ 1 MiB "
                  f"per hour: {'met' if whole <= 1 else 'missed'}; descriptors and threads as after the "
                  f"start: {'met' if same else 'missed'}")
            with open(os.path.join(self.work, "samples.tsv"), "w") as f:
                f.write("seconds\trss_kb\tfds\tthreads\trss_anon_kb\n")
                for t, rss, fds, threads, anon in self.samples:
                    f.write(f"{t:.1f}\t{rss}\t{fds}\t{threads}\t{anon}\n")
        plain = sorted(self.arrivals.get("text", []) + self.arrivals.get("recopy", []))
        if plain:
            print(f"  copy to store          p50 {plain[len(plain) // 2]:.0f} ms, p95 "
                  f"{plain[min(len(plain) - 1, int(len(plain) * 0.95))]:.0f} ms, max {plain[-1]:.0f} ms "
                  f"({len(plain)} plain copies)")
        for what, items in (("lost", self.lost), ("not taken in", self.missed), ("wrong", self.wrong),
                            ("unclean end", self.unclean)):
            for _, text in items:
                print(f"  {what}: {text}")

    def cleanup(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for owner in self.owners:
            if owner.poll() is None:
                owner.kill()
                owner.wait()

    def report(self):
        print()
        print(f"Soak ({'X11' if self.platform == 'x11' else 'Wayland'}): {self.rounds} rounds of up to "
              f"{self.seconds} s, seed {self.seed}, {os.cpu_count()} cores")
        print(f"  rounds                 {self.rounds}")
        print("  kills                  " + ", ".join(f"{k} {v}" for k, v in self.kills.items()) +
              f" (unclean ends: {len(self.unclean)})")
        print("  steps (clipboard owners, in random order); the longest ping while each ran; the most time")
        print("  the UI thread ran and waited for a CPU in one step (/proc/PID/task/PID/schedstat):")
        shown = "the tray icon" if self.platform == "x11" else "the main window shown"
        for kind in ["start-up"] + list(self.kinds):
            name = f"start-up (its end, after {shown})" if kind == "start-up" else KIND_NAMES[kind]
            if kind in ("text", "recopy"):
                name += f" ({self.copier})"
            count = f"{self.kinds[kind]:5d}" if kind in self.kinds else "     "
            stall = f"{self.slow[kind]:6.1f} ms" if kind in self.slow else f"≤ {SLOW_MS} ms"
            use = "ran {:5.1f} ms, waited {:5.1f} ms".format(*self.ui_use[kind]) if kind in self.ui_use else ""
            extra = f" ({self.flood_changes} owner changes in all)" if kind == "flood" else ""
            print(f"    {name:40s} {count}   {stall:>9s}   {use}{extra}")
        print(f"  entries checked        {self.checked} (stored entries after each round, summed: each a whole "
              f"copied text or its cut, none twice, newest first; integrity_check each time)")
        print(f"  entries lost           {len(self.lost) + len(self.missed)} "
              f"(copies not taken in: {len(self.missed)}; steps under way at an end: {self.in_flight}, "
              f"not counted; texts of them taken in after the restart: {self.in_flight_taken})")
        print(f"  wrong entries          {len(self.wrong)}")
        if self.stalls:
            longest = max(range(len(self.stalls)), key=lambda i: self.stalls[i])
            others = [ms for kind, ms in self.slow.items() if kind != "flood"]
            outside = f"{max(others):.1f} ms" if others else f"≤ {SLOW_MS} ms"
            print(f"  longest UI stall       {self.stalls[longest]:.1f} ms, during {self.stall_steps[longest]} "
                  f"(longest _NET_WM_PING round trip of {self.pings} pings; median of the rounds' longest "
                  f"{statistics.median(self.stalls):.1f} ms); outside the floods {outside}")
        print(f"  peak RSS               {self.peak_kb / 1024:.1f} MiB (VmHWM)")
        plain = sorted(self.arrivals.get("text", []) + self.arrivals.get("recopy", []))
        if plain:
            print(f"  copy to store          p50 {plain[len(plain) // 2]:.0f} ms, p95 "
                  f"{plain[min(len(plain) - 1, int(len(plain) * 0.95))]:.0f} ms, max {plain[-1]:.0f} ms "
                  f"({len(plain)} plain copies, from the copier's return; the store polled every 20 ms)")
        for what, items in (("lost", self.lost), ("not taken in", self.missed), ("wrong", self.wrong),
                            ("unclean end", self.unclean)):
            for number, text in items:
                print(f"  {what}: round {number + 1}: {text}")


def main():
    rounds, seconds, seed = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
    platform = "wayland" if "--wayland" in sys.argv[8:] else "x11"
    soak = Soak(rounds, seconds, seed, *sys.argv[4:8], platform)
    # soak.sh ends the driver with SIGTERM when the time is up: end the processes it started too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    try:
        return soak.run_long() if "--long" in sys.argv[8:] else soak.run()
    finally:
        soak.cleanup()


if __name__ == "__main__":
    sys.exit(main())
