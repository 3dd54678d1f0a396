#!/usr/bin/env python3
"""Writes tests/native_test_times.txt, the native tests that take longest, from ctest's own record of
the tests' times in a build tree that has run them (BUILD/Testing/Temporary/CTestCostData.txt: each
test's mean time over its last runs there).

  tests/native_test_times.py BUILD [SECONDS]

Lists each test of the record that took at least SECONDS (by default 5), longest first, after its time
in whole seconds; cmake/NativeTestOrder.cmake gives ctest these times, so that on a tree without a
record of its own (a fresh clone) the longest tests start first too. Run after `make test` (or `make
native-test`) when tests that take long have come or gone.
"""
import os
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


def main(argv):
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
