#!/usr/bin/env python3
"""Checks every #include "..." of src/ and apps/ against the table of src/README.md.

Usage: check_includes.py [ROOT]   (ROOT defaults to the repository; it holds src/ and apps/)
Exits 1 and names file and line for each include the table does not allow.
"""
import os
import re
import sys

ALIASES = {"base": ["session/Actions", "session/vocabulary", "interaction/contract"]}
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|([^|]*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line.strip())
            if m:
                rows[m.group(1)] = re.findall(r"`([^`]+)`", m.group(2))
    if not rows:
        sys.exit(f"{path}: no table of folders found")
    return rows


def row_of(path, rows):
    """The longest row that starts `path` (relative to src/, extension dropped)."""
    stem = os.path.splitext(path)[0]
    best = None
    for name in rows:
        if stem == name or stem.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def allowed(src_row, dst_row, rows):
    if src_row == dst_row:
        return True
    for entry in rows[src_row]:
        for name in ALIASES.get(entry, [entry]):
            if dst_row == name or dst_row.startswith(name + "/"):
                return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    rows = read_table(os.path.join(root, "src", "README.md"))
    faults = []
    for top in ("src", "apps"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, os.path.join(root, "src"))
                src_row = "apps" if top == "apps" else row_of(rel, rows)
                shown = os.path.relpath(full, root)
                if src_row is None or src_row not in rows:
                    faults.append(f"{shown}: the folder has no row in src/README.md")
                    continue
                with open(full, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        dst_row = row_of(m.group(1), rows)
                        if dst_row is None or allowed(src_row, dst_row, rows):
                            continue
                        faults.append(f"{shown}:{number}: {src_row} may not include "
                                      f"\"{m.group(1)}\" ({dst_row})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the order of src/README.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
