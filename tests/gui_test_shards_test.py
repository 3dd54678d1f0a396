#!/usr/bin/env python3
"""Tests of tests/gui_test_shards.py, the GUI tests' shares (ctest: gui_test_shards)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gui_test_shards  # noqa: E402

# As quillon_gui_tests.exe lists them under Wine: CR LF, parameter comments, disabled tests and suites.
LISTING = (
    "Alpha.\r\n  First\r\n  DISABLED_Slow\r\n  Second\r\n"
    "Ways/BatchPauseEndTest.\r\n  NoEntryRunsAfterwards/StopBeforeTheFirst  # GetParam() = 4-byte object <00-00>\r\n"
    "DISABLED_Measure.\r\n  Anything\r\n"
    "Beta.\r\n  Third\r\n"
)
LISTED = ["Alpha.First", "Alpha.Second", "Ways/BatchPauseEndTest.NoEntryRunsAfterwards/StopBeforeTheFirst",
          "Beta.Third"]


class Shares(unittest.TestCase):
    def test_listing_gives_the_runnable_tests_by_their_full_names(self):
        self.assertEqual(gui_test_shards.listed_tests(LISTING), LISTED)

    def test_every_test_lands_in_exactly_one_nonempty_shard(self):
        times = {"Alpha.First": 30000.0, "Beta.Third": 100.0}
        for shards in (1, 2, 3, 4, 9):
            with self.subTest(shards=shards):
                members = gui_test_shards.split(LISTED, shards, times)
                self.assertEqual(len(members), min(shards, len(LISTED)))
                self.assertTrue(all(members))
                self.assertEqual(sorted(t for m in members for t in m), sorted(LISTED))
                for m in members:  # the listing's order within a shard
                    self.assertEqual(m, [t for t in LISTED if t in m])

    def test_shares_balance_the_times_and_depend_on_the_times_alone(self):
        # Long and short in turn: every other test (GoogleTest's own sharding) would put 48 s in one shard.
        tests = ["T.a%d" % i for i in range(12)]
        times = {t: 8000.0 if i % 2 == 0 else 1000.0 for i, t in enumerate(tests)}
        members = gui_test_shards.split(tests, 2, times)
        self.assertEqual([sum(times[t] for t in m) for m in members], [27000.0] * 2)
        self.assertEqual(members, gui_test_shards.split(list(tests), 2, dict(times)))
        # Tests missing from the table count as its median: not all in one shard.
        unknown = gui_test_shards.split(tests + ["U.x", "U.y"], 2, times)
        self.assertEqual(sorted(sum(t.startswith("U.") for t in m) for m in unknown), [1, 1])

    def test_table_and_report_times(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "times.txt")
            with open(table, "w") as out:
                out.write("# comment\nAlpha.First 1200\n\nBeta.Third 7  # trailing\n")
            self.assertEqual(gui_test_shards.table_times(table), {"Alpha.First": 1200.0, "Beta.Third": 7.0})
            report = os.path.join(folder, "report.xml")
            with open(report, "w") as out:
                out.write('<testsuites tests="3" failures="1" errors="0" disabled="1" skipped="1">'
                          '<testsuite name="Alpha"><testcase name="First" classname="Alpha" status="run" '
                          'result="completed" time="1.5"/><testcase name="Skipped" classname="Alpha" '
                          'status="run" result="skipped" time="0"/></testsuite></testsuites>')
            self.assertEqual(gui_test_shards.report_times([report, os.path.join(folder, "missing.xml")]),
                             {"Alpha.First": 1500.0})


if __name__ == "__main__":
    unittest.main()
