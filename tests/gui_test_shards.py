#!/usr/bin/env python3
"""The GUI tests' shards, for tests/run_gui_tests.sh.

  gui_test_shards.py split LIST SHARDS TIMES
      LIST is the output of `quillon_gui_tests.exe --gtest_list_tests`. Prints one --gtest_filter per
      shard (at most SHARDS, none empty): every test but the disabled ones in exactly one of them,
      shared out so that the shards take about the same time. A test's time is its time in the table
      TIMES ("Suite.Test milliseconds" lines), else the table's median. The shares depend on nothing
      else, so a shard's failure can be repeated with its filter; each filter keeps the listing's order.

  gui_test_shards.py times REPORT.xml ...
      Prints the table of the tests' times in the reports of a run (for tests/gui_test_times.txt).

  gui_test_shards.py count REPORT.xml
      Prints the report's counts: tests, failures, errors, skipped (disabled included).
"""
import statistics
import sys
import xml.etree.ElementTree as ET


def listed_tests(text):
    tests = []
    suite = None
    for line in text.replace("\r", "").splitlines():
        if not line.strip():
            continue
        name = line.split("#", 1)[0].rstrip()
        if not line.startswith(" "):
            suite = name
        elif suite is not None:
            name = name.strip()
            if not suite.startswith("DISABLED_") and not name.startswith("DISABLED_"):
                tests.append(suite + name)
    return tests


def table_times(path):
    times = {}
    with open(path) as table:
        for line in table:
            fields = line.split("#", 1)[0].split()
            if len(fields) == 2:
                times[fields[0]] = float(fields[1])
    return times


def report_times(paths):
    times = {}
    for path in paths:
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError):
            continue
        for case in root.iter("testcase"):
            if case.get("status") == "run" and case.get("result", "completed") == "completed":
                times[case.get("classname") + "." + case.get("name")] = 1000.0 * float(case.get("time", "0"))
    return times


def split(tests, shards, known):
    default = statistics.median(known.values()) if known else 1000.0
    weight = {test: known.get(test, default) for test in tests}
    loads = [0.0] * max(1, min(shards, len(tests)))
    members = [[] for _ in loads]
    # Longest first, each to the shard with the least so far: within the longest test of the best split.
    for test in sorted(tests, key=lambda t: (-weight[t], t)):
        k = loads.index(min(loads))
        loads[k] += weight[test]
        members[k].append(test)
    order = {test: i for i, test in enumerate(tests)}
    return [sorted(m, key=order.get) for m in members if m]


def main(argv):
    if len(argv) == 4 and argv[0] == "split":
        with open(argv[1]) as listing:
            tests = listed_tests(listing.read())
        for members in split(tests, int(argv[2]), table_times(argv[3])):
            print(":".join(members))
        return 0
    if len(argv) >= 2 and argv[0] == "times":
        times = report_times(argv[1:])
        for test in sorted(times):
            print(test, round(times[test]))
        return 0
    if len(argv) == 2 and argv[0] == "count":
        root = ET.parse(argv[1]).getroot()
        count = lambda key: int(root.get(key, "0"))
        print(count("tests"), count("failures"), count("errors"), count("skipped") + count("disabled"))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
