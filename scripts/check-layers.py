#!/usr/bin/python3
"""Fails when a source file of ours includes a header of a higher layer.

The layers, lowest first: store, core, platform, the tools' logic, widgets, the tools' windows and
the dialogs, shell. The tools' folders (lists, calc, timer) hold two layers, told apart by the library
a file is built into (logic in lumarick_core, windows in lumarick_widgets), which the build's
compile_commands.json names. A header without a source file of its own takes its folder's lowest layer.

usage: scripts/check-layers.py [BUILD_DIR]   (default build/, configured with CMake)
"""
import json
import os
import re
import sys

RANKS = {"store": 1, "core": 2, "platform": 3, "logic": 4, "widgets": 5, "windows": 6, "shell": 7}
TOOLS = {"lists", "calc", "timer"}
FOLDERS = {"store", "core", "platform", "widgets", "dialogs", "shell"} | TOOLS
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"')


def libraries_of_sources(build_dir, src_dir):
    """Maps each compiled file below src/ to the library (target) it is built into."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    library = {}
    for entry in commands:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not path.startswith(src_dir + os.sep):
            continue
        match = re.search(r"CMakeFiles/([A-Za-z0-9_]+)\.dir/", entry.get("output", entry["command"]))
        if match:
            library[os.path.relpath(path, src_dir)] = match.group(1)
    return library


def layer(relative, library):
    folder = relative.split("/", 1)[0]
    if folder in TOOLS or folder == "dialogs":
        stem = os.path.splitext(relative)[0]
        built_into = library.get(stem + ".cpp") or library.get(relative)
        if folder == "dialogs" or built_into == "lumarick_widgets":
            return "windows"
        return "logic"
    return folder


def main():
    root = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    src_dir = os.path.join(root, "src")
    build_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    library = libraries_of_sources(build_dir, src_dir)
    upward = []
    checked = 0
    for folder in sorted(FOLDERS):
        for dirpath, _, names in os.walk(os.path.join(src_dir, folder)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                relative = os.path.relpath(os.path.join(dirpath, name), src_dir)
                own = layer(relative, library)
                with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match or match.group(1) not in FOLDERS:
                            continue
                        checked += 1
                        target = match.group(1) + "/" + match.group(2)
                        theirs = layer(target, library)
                        if RANKS[theirs] > RANKS[own]:
                            upward.append(f"src/{relative}:{number}: {own} includes {target} ({theirs})")
    for line in upward:
        print(line)
    print(f"check-layers: {checked} includes between our folders, {len(upward)} upward")
    return 1 if upward or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
