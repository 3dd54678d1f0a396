#!/usr/bin/env python3
"""Writes tests/native_test_times.txt, the native tests that take longest, from ctest's own record of
the tests' times in a build tree that has run them (BUILD/Testing/Temporary/CTestCostData.txt: each
test's mean time over its last runs there).

  tests/native_test_times.py BUILD [SECONDS]

Lists each test of the record that took at least SECONDS (by default 5), longest first, after its time
in whole seconds; cmake/NativeTestOrder.cmake gives ctest these times, so that on a tree without a
record of its own (a fresh clone) the longest tests start first too. Run after `make test` (or `make
native-test`) when tests that take long have come or gone.

  tests/native_test_times.py --check CTEST BUILD

Fails, naming them, on the tests of the table that BUILD's ctest does not know (a test renamed or
removed, which the table would no longer order); ctest: native_test_times_names.
"""
import os
import re
import subprocess
import sys

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "native_test_times.txt")
HEADER = """\
# The native tests that take longest, each after its time in seconds, longest first: written by
# tests/native_test_times.py from ctest's record of a run (only the order matters). On a fresh build tree
# ctest knows no test's time and starts the tests in the order they were added, so that one of these
# starting last ran on alone for a minute and more; cmake/NativeTestOrder.cmake gives each its time as
# its cost, and ctest starts them first. A test missing here starts after them.
"""


def recorded_times(text):
    """{test: seconds} from the text of CTestCostData.txt: a line "NAME RUNS SECONDS" per test, then,
    after a line "---", the names of the tests that failed last."""
    times = {}
    for line in text.splitlines():
        if line.strip() == "---":
            break
        fields = line.split()
        if len(fields) != 3:
            raise ValueError(f"not a line of ctest's record of times: {line!r}")
        times[fields[0]] = float(fields[2])
    return times


def table(times, at_least):
    longest = sorted(((seconds, name) for name, seconds in times.items() if seconds >= at_least),
                     key=lambda entry: (-entry[0], entry[1]))
    return HEADER + "".join(f"{round(seconds)} {name}\n" for seconds, name in longest)


def table_names(text):
    """The tests that the table names, as cmake/NativeTestOrder.cmake reads them, and its lines that it
    would pass over but for comments."""
    names, passed_over = [], []
    for line in text.splitlines():
        if re.fullmatch(r"[0-9]+ [^ ]+", line):
            names.append(line.split(" ", 1)[1])
        elif line.strip() and not line.startswith("#"):
            passed_over.append(line)
    return names, passed_over


def known_names(listing):
    """The tests of `ctest -N`'s listing."""
    return {match.group(1) for match in re.finditer(r"^ *Test +#[0-9]+: (.+)$", listing, re.MULTILINE)}


def check(ctest, build):
    listing = subprocess.run([ctest, "-N"], cwd=build, capture_output=True, text=True)
    known = known_names(listing.stdout)
    if listing.returncode != 0 or not known:
        print(f"{ctest} -N in {build} listed no tests: {listing.stderr.strip()}")
        return 1
    with open(TABLE) as file:
        names, passed_over = table_names(file.read())
    for line in passed_over:
        print(f"{TABLE}: {line!r} is not a line of a time in seconds and a test's name")
    unknown = [name for name in names if name not in known]
    for name in unknown:
        print(f"{TABLE}: {name} is no test of this tree (renamed or removed: write the table anew)")
    return 1 if unknown or passed_over else 0


def main(argv):
    if len(argv) == 3 and argv[0] == "--check":
        return check(argv[1], argv[2])
    if len(argv) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        at_least = float(argv[1]) if len(argv) == 2 else 5.0
    except ValueError:
        print(f"{sys.argv[0]}: SECONDS={argv[1]} is not a number", file=sys.stderr)
        return 2
    record = os.path.join(argv[0], "Testing", "Temporary", "CTestCostData.txt")
    try:
        with open(record) as file:
            times = recorded_times(file.read())
    except (OSError, ValueError) as error:
        print(f"{sys.argv[0]}: cannot read ctest's record of times {record}: {error}", file=sys.stderr)
        return 1
    with open(TABLE, "w") as file:
        file.write(table(times, at_least))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
