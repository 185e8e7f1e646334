# Measurements of bench/clipboard.sh, run with the system's Python (its sqlite3 module).
#   running PID STORE X11PROBE CLIPOWNER IDLE_SECONDS
#   fill STORE
#   full PID
import os
import random
import sqlite3
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import PRODUCT, copy, status_kb, top_entry  # noqa: E402

TICK_MS = 1000.0 / os.sysconf("SC_CLK_TCK")


def cpu_ms(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * TICK_MS


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        for line in open(f"/proc/{pid}/task/{task}/status"):
            if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                total += int(line.split()[1])
    return total


def wait_for_top(store, expected, timeout=30.0):
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if top_entry(store) == expected:
            return (time.monotonic() - start) * 1000.0
        time.sleep(0.002)
    raise SystemExit(f"the store never showed the copied text ({expected[:30]!r}...)")


def idle_cost(pid, seconds):
    # The store's journal is emptied once its writes have been quiet for 10 s: that belongs to the
    # copy, not to the idle hours after it.
    time.sleep(12)
    cpu, switches = cpu_ms(pid), context_switches(pid)
    time.sleep(seconds)
    per_minute = 60.0 / seconds
    return (cpu_ms(pid) - cpu) * per_minute, (context_switches(pid) - switches) * per_minute


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def running(pid, store, probe, clipowner, idle_seconds):
    pid = int(pid)
    idle_seconds = int(idle_seconds)

    copy(b"a short text on the clipboard")
    wait_for_top(store, b"a short text on the clipboard")
    cpu, switches = idle_cost(pid, idle_seconds)
    print(f"idle, short text:  CPU {cpu:.0f} ms/min, {switches:.0f} context switches/min")

    megabyte = (b"0123456789abcdef" * 65536)
    copy(megabyte)
    wait_for_top(store, megabyte[:16362])
    cpu, switches = idle_cost(pid, idle_seconds)
    print(f"idle, 1 MB text:   CPU {cpu:.0f} ms/min, {switches:.0f} context switches/min")

    latencies = []
    for n in range(50):
        # Copies at random moments, not in step with the watcher's ticks.
        time.sleep(random.uniform(0.0, 0.25))
        text = f"latency probe {n} {time.time()}".encode()
        copy(text)
        latencies.append(wait_for_top(store, text))
    print(f"copy to store:     p50 {percentile(latencies, 0.5):.0f} ms, p95 {percentile(latencies, 0.95):.0f} ms"
          f" (50 copies)")

    recoveries = []
    for n in range(10):
        silent = subprocess.Popen([clipowner, "silent"], stdout=subprocess.PIPE, text=True)
        assert silent.stdout.readline().strip() == "owned"
        time.sleep(0.1)  # the program is now waiting for the silent owner
        text = f"after a silent owner {n} {time.time()}".encode()
        copy(text)
        recoveries.append(wait_for_top(store, text))
        silent.kill()
        silent.wait()
    print(f"silent owner:      recovery median {statistics.median(recoveries):.0f} ms,"
          f" max {max(recoveries):.0f} ms (10 times)")

    # An owner that stays silent long enough for the watcher's checks to fail and be retried:
    # the next good copy must still be checked at the next tick, not wait for the retry.
    after_failures = []
    for n in range(16):
        silent = subprocess.Popen([clipowner, "silent"], stdout=subprocess.PIPE, text=True)
        assert silent.stdout.readline().strip() == "owned"
        time.sleep(random.uniform(1.0, 3.0))
        text = f"after failed checks {n} {time.time()}".encode()
        copy(text)
        after_failures.append(wait_for_top(store, text))
        silent.kill()
        silent.wait()
    print(f"after failed checks: p50 {percentile(after_failures, 0.5):.0f} ms,"
          f" p95 {percentile(after_failures, 0.95):.0f} ms, max {max(after_failures):.0f} ms (16 times)")

    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")  # the peak (VmHWM) starts again from the current size
    before = status_kb(pid, "VmRSS")
    stall = subprocess.Popen([probe, "ping-stall", str(pid), "6000"], stdout=subprocess.PIPE, text=True)
    time.sleep(0.5)
    huge = (b"twenty megabytes " * (20 * 1024 * 1024 // 17 + 1))[:20 * 1024 * 1024]
    copy(huge)
    taken = wait_for_top(store, huge[:16362])
    pings = stall.communicate()[0].strip()
    growth = (status_kb(pid, "VmHWM") - before) / 1024.0
    print(f"20 MB text:        in the store after {taken:.0f} ms, peak RSS growth {growth:.1f} MB,"
          f" UI thread pings {pings}")


def fill(store):
    con = sqlite3.connect(store)
    rows = [(PRODUCT + "Intern", "ClipEntriesMax", 1, b"99"), (PRODUCT + "Intern", "PermEntriesMax", 1, b"99")]
    for prefix in ("ClipEntry", "PermEntry"):
        for n in range(100):
            text = (chr(ord("a") + n % 26) * 16362).encode()
            rows.append((PRODUCT + prefix + str(n), prefix + str(n), 1, text[:-len(str(n))] + str(n).encode()))
            con.execute("INSERT OR IGNORE INTO keys VALUES(?)", (PRODUCT + prefix + str(n),))
    con.executemany("INSERT OR REPLACE INTO vals VALUES(?, ?, ?, ?)", rows)
    con.commit()
    con.close()


def full(pid):
    pid = int(pid)
    time.sleep(3)
    print(f"both lists full:   RSS {status_kb(pid, 'VmRSS') / 1024.0:.1f} MB (100 + 100 entries of 16362 characters)")


if __name__ == "__main__":
    {"running": running, "fill": fill, "full": full}[sys.argv[1]](*sys.argv[2:])
