#!/usr/bin/env python3
"""Whether the native tests leave anything behind in the shared folders: the root folder, the system's
temporary folder (TMPDIR, else /tmp) and the home folder. CTest runs `record` before every test and
`compare` after the last (a fixture that every test requires), so the check holds with `ctest -j` too.

  no_leftovers.py record STATE     lists the folders' entries into the file STATE
  no_leftovers.py compare STATE    fails, naming them, when entries have come since

An entry that comes and goes meanwhile (a compiler's or another program's temporary file) is none of
the tests': `compare` waits up to WAIT seconds (QUILLON_LEFTOVER_WAIT, 10 by default) for new entries
to go before it names those that stay. On a machine where other programs run meanwhile, what they
leave is named too.
"""
import json
import os
import sys
import time


def folders():
    home = os.environ.get("HOME")
    found = {}
    for folder in ("/", os.environ.get("TMPDIR") or "/tmp", "/tmp", home):
        if folder and os.path.isdir(folder):
            found.setdefault(os.path.realpath(folder), folder)
    return found


def entries(folder):
    """The names in `folder`, as text that keeps every byte (surrogate escapes)."""
    try:
        return set(os.listdir(folder))
    except OSError:
        return set()


def shown(name):
    """A name with its control bytes and the bytes that are not UTF-8 as \\x and two hex digits."""
    raw = os.fsencode(name)
    text = raw.decode("utf-8", "backslashreplace")
    return "".join(c if c.isprintable() else "\\x%02x" % ord(c) for c in text)


def new_entries(state):
    return {folder: sorted(entries(folder) - set(before)) for folder, before in state.items()}


def main(argv):
    if len(argv) != 2 or argv[0] not in ("record", "compare"):
        print(__doc__, file=sys.stderr)
        return 2
    if argv[0] == "record":
        state = {real: sorted(entries(real)) for real in folders()}
        with open(argv[1], "w", encoding="utf-8", errors="surrogateescape") as file:
            json.dump(state, file)
        return 0
    try:
        with open(argv[1], encoding="utf-8", errors="surrogateescape") as file:
            state = json.load(file)
    except (OSError, ValueError) as error:
        print(f"no record of the folders before the tests ({argv[1]}): {error}")
        return 1
    deadline = time.monotonic() + float(os.environ.get("QUILLON_LEFTOVER_WAIT", "10"))
    left = new_entries(state)
    while any(left.values()) and time.monotonic() < deadline:
        time.sleep(0.5)
        left = new_entries(state)
    names = folders()
    count = 0
    for folder, added in left.items():
        for name in added:
            print(f"left in {names.get(folder, folder)}: {shown(name)}")
            count += 1
    if count:
        print(f"the tests left {count} entries in the shared folders; each test is to work in a folder of its own")
        return 1
    print("the tests left nothing in " + ", ".join(sorted(set(names.values()))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
