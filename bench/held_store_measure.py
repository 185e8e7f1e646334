# Measurements of bench/held-store.sh, run with the system's Python (its sqlite3 module).
#   PID STORE X11PROBE ROUNDS HOLD_SECONDS
# The main window is shown once (its first build belongs to no figure). Each round, the sqlite3 shell
# takes BEGIN EXCLUSIVE on the store and keeps it HOLD_SECONDS; meanwhile xclip copies texts, one every
# 450 to 600 ms, then "Always on Top" is switched in the tray menu (a setting written at once). The
# UI thread is pinged through the tray icon (x11probe ping-stall) over three stretches: the copies,
# the tray menu, and the release with 3 s after it. Then the store must hold every copy, newest
# first, and the new "AlwaysOnTop". Before each held round the same round runs with the store free,
# to tell the program's stalls from the machine's.
import random
import re
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from benchlib import copy, stored  # noqa: E402


def held(store):
    """Whether another connection holds the store's write lock."""
    con = sqlite3.connect(store, timeout=0, isolation_level=None)
    try:
        con.execute("BEGIN IMMEDIATE")
        con.execute("ROLLBACK")
        return False
    except sqlite3.OperationalError:
        return True
    finally:
        con.close()


def clip_entries(store, count):
    return [stored(store, f"ClipEntry{n}", f"ClipEntry{n}") for n in range(count)]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def tray_menu_key(icon, key):
    xdotool("mousemove", "--window", icon, "5", "5", "click", "3")
    time.sleep(0.4)  # the menu takes the keyboard once it is mapped
    xdotool("key", key)


def ping_stall(probe, pid, seconds):
    return subprocess.Popen([probe, "ping-stall", str(pid), str(int(seconds * 1000))],
                            stdout=subprocess.PIPE, text=True)


def longest(pings):
    found = re.search(r"max_ms=([0-9.]+)", pings)
    return float(found.group(1)) if found else float("nan")


def round_of(pid, store, probe, icon, hold, number, hold_store=True):
    on_top_before = stored(store, "Intern", "AlwaysOnTop") or b"1"
    on_top_after = b"2" if on_top_before == b"1" else b"1"
    menu_seconds = 1.2
    copy_seconds = hold - menu_seconds - 0.8
    # A copy every 450 to 600 ms: the watcher checks a change at the next tick of its 250 ms grid and
    # then reads it from xclip, so each copy is seen before the next one replaces it, also on a busy
    # machine.
    copies = int(copy_seconds / 0.6)

    # Without hold_store the same round runs with the store free, for comparison on the same machine
    # at the same time (the shell then sleeps outside a transaction).
    holder = subprocess.Popen(["sqlite3", store], stdin=subprocess.PIPE, text=True)
    begin, commit = ("BEGIN EXCLUSIVE;", "COMMIT;") if hold_store else ("", "")
    holder.stdin.write(f"{begin}\nUPDATE vals SET data = data WHERE name = 'StartHelp';\n"
                       f".shell sleep {hold}\n{commit}\n")
    holder.stdin.close()
    while hold_store and not held(store):
        time.sleep(0.005)
    held_at = time.monotonic()

    # The user copies while the store is held.
    stall = ping_stall(probe, pid, copy_seconds)
    texts = []
    for n in range(copies):
        time.sleep(random.uniform(0.45, 0.6))
        text = f"copied while held {number}.{n} {time.time()}".encode()
        copy(text)
        texts.append(text)
    copying = stall.communicate()[0].strip()
    # ... then switches "Always on Top" in the tray menu, a setting written at once.
    stall = ping_stall(probe, pid, menu_seconds)
    time.sleep(0.1)
    tray_menu_key(icon, "a")
    setting_while_held = held(store) or not hold_store
    menu = stall.communicate()[0].strip()
    during = time.monotonic() - held_at
    # The other program lets go: what waited lands.
    stall = ping_stall(probe, pid, hold + 3 - (time.monotonic() - held_at))
    holder.wait()
    released_at = time.monotonic()

    expected = list(reversed(texts))
    landed = None
    while time.monotonic() - released_at < 10:
        if clip_entries(store, copies) == expected and stored(store, "Intern", "AlwaysOnTop") == on_top_after:
            landed = (time.monotonic() - released_at) * 1000.0
            break
        time.sleep(0.01)
    release = stall.communicate()[0].strip()
    entries = clip_entries(store, copies)
    lost = sum(1 for text in texts if text not in entries)
    setting = stored(store, "Intern", "AlwaysOnTop") == on_top_after
    if not setting_while_held:
        print(f"round {number}: the setting came after the hold; make HOLD_SECONDS longer")
    print(f"round {number}: {copies} copies and 1 setting during {during:.1f} s of a {hold:.0f} s"
          f" {'hold' if hold_store else 'stretch with the store free'};"
          f" lost {lost} copies, setting {'stored' if setting else 'LOST'};",
          f"all in the store {landed:.0f} ms after the release" if landed is not None else
          "not all in the store 10 s after the release")
    print(f"         UI thread while copying: {copying}")
    print(f"         UI thread around the tray menu: {menu}")
    print(f"         UI thread around the {'release' if hold_store else 'end'}: {release}")
    if lost:
        print("         stored:", [e[:40] if e else e for e in clip_entries(store, copies + 2)])
        print("         copied:", [t[:40] for t in expected])
    return lost, setting, max(longest(copying), longest(release)), longest(menu)


def main(pid, store, probe, rounds, hold):
    pid, rounds, hold = int(pid), int(rounds), float(hold)
    icon = subprocess.run([probe, "tray-icon", str(pid), "10"], check=True, capture_output=True,
                          text=True).stdout.strip()
    # The window is built at its first show; that cost belongs to no round.
    xdotool("mousemove", "--window", icon, "5", "5", "click", "1")
    time.sleep(2)
    # Each held round follows the same round with the store free: what the copies and the tray menu
    # cost by themselves on this machine at that time.
    held_rounds, free_rounds = [], []
    for n in range(rounds):
        free_rounds.append(round_of(pid, store, probe, icon, hold, f"{n + 1} free", hold_store=False))
        held_rounds.append(round_of(pid, store, probe, icon, hold, f"{n + 1} held"))
    for name, results in (("store held", held_rounds), ("store free", free_rounds)):
        print(f"{name}, {rounds} rounds: lost {sum(r[0] for r in results)} copies,"
              f" {sum(1 for r in results if not r[1])} settings lost;"
              f" longest UI stall while copying and at the end {max(r[2] for r in results):.1f} ms,"
              f" around the tray menu {max(r[3] for r in results):.1f} ms;"
              f" rounds with a stall over 50 ms: {sum(1 for r in results if max(r[2], r[3]) > 50)}")


if __name__ == "__main__":
    main(*sys.argv[1:])
