#!/usr/bin/env python3
"""Whether the native tests leave anything behind: in the root folder, in the home folder, or in the
temporary folders: the suite's own (TMPDIR, below PRIVATE), and the system's. CTest runs
`record` before every test and `compare` after the last (a fixture that every test requires), so the
check holds with `ctest -j` too.

  no_leftovers.py record STATE PRIVATE     makes PRIVATE/tmp anew, lists /, $HOME and the system's temporary folder into STATE
  no_leftovers.py compare STATE PRIVATE    fails, naming them, on entries that have come since

The suite's temporary folder is its own, so what is left there is the tests' own. The system's
temporary folder (TMPDIR of `record` and `compare`, which CTest runs outside the suite's, or /tmp) is
looked at like the root and home folders, for a test that names it directly. PRIVATE holds only tmp/,
so that a name that a test garbles from the temporary folder's is seen there too. In the shared
folders, an entry that comes and goes meanwhile is another program's (a compiler's temporary file):
`compare` waits up to WAIT seconds (QUILLON_LEFTOVER_WAIT, 10 by default) for new entries to go
before it names those that stay.
"""
import json
import os
import shutil
import sys
import tempfile
import time


def shared_folders():
    found = {}
    for folder in ("/", os.environ.get("HOME"), tempfile.gettempdir()):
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
    text = os.fsencode(name).decode("utf-8", "backslashreplace")
    return "".join(c if c.isprintable() else "\\x%02x" % ord(c) for c in text)


def new_entries(state):
    return {folder: sorted(entries(folder) - set(before)) for folder, before in state.items()}


def private_leftovers(private):
    """What the suite's own folder holds beyond an empty tmp/, as paths below it."""
    left = [name for name in sorted(entries(private)) if name != "tmp"]
    tmp = os.path.join(private, "tmp")
    left += [os.path.join("tmp", name) for name in sorted(entries(tmp))]
    return left


def main(argv):
    if len(argv) != 3 or argv[0] not in ("record", "compare"):
        print(__doc__, file=sys.stderr)
        return 2
    state_file, private = argv[1], argv[2]
    if argv[0] == "record":
        shutil.rmtree(private, ignore_errors=True)
        os.makedirs(os.path.join(private, "tmp"))
        state = {real: sorted(entries(real)) for real in shared_folders()}
        with open(state_file, "w") as file:
            json.dump(state, file)
        return 0
    try:
        with open(state_file) as file:
            state = json.load(file)
    except (OSError, ValueError) as error:
        print(f"no record of the folders before the tests ({state_file}): {error}")
        return 1
    lines = [f"left in {private}: {shown(path)}" for path in private_leftovers(private)]
    deadline = time.monotonic() + float(os.environ.get("QUILLON_LEFTOVER_WAIT", "10"))
    left = new_entries(state)
    while any(left.values()) and time.monotonic() < deadline:
        time.sleep(0.5)
        left = new_entries(state)
    names = shared_folders()
    for folder, added in left.items():
        lines += [f"left in {names.get(folder, folder)}: {shown(name)}" for name in added]
    if lines:
        print("\n".join(lines))
        print(f"the tests left {len(lines)} entries; each test is to work in a folder of its own and remove it")
        return 1
    shutil.rmtree(private, ignore_errors=True)
    print("the tests left nothing in " + ", ".join(sorted(set(names.values()))) + " or their temporary folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
