#!/usr/bin/env python3
"""scripts/test-summary on CTest reports: skipped tests counted apart, and in
CI a skip fails the run when this machine has what the test said it lacked."""

import os
import subprocess
import sys
import tempfile
import unittest

SUMMARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "test-summary")

REPORT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite tests="4" failures="1" skipped="2">
  <testcase name="Passes" status="run"><system-out></system-out></testcase>
  <testcase name="Fails" status="fail"><failure message=""/><system-out></system-out></testcase>
  <testcase name="NeedsSetpriv" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>[ RUN      ] SaveOpen.NeedsSetpriv
save_open_test.cpp:224: Skipped
setpriv is needed to drop root's privileges

[  SKIPPED ] SaveOpen.NeedsSetpriv (3 ms)
</system-out>
  </testcase>
  <testcase name="e2e.Session" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>skipped: missing Xvfb, openbox
</system-out>
  </testcase>
</testsuite>
"""


class TestSummary(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="test-summary-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.report = os.path.join(self.folder, "report.xml")
        with open(self.report, "w") as f:
            f.write(REPORT.replace('<testcase name="Fails" status="fail"><failure message=""/>'
                                   '<system-out></system-out></testcase>', ""))
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)

    def provide(self, *programs):
        for program in programs:
            path = os.path.join(self.bin, program)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n")
            os.chmod(path, 0o755)

    def summary(self, ci, report=None):
        env = dict(os.environ, PATH=self.bin, CI="true" if ci else "false")
        done = subprocess.run([sys.executable, SUMMARY, report or self.report], env=env,
                              capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_skips_are_counted_apart_and_named(self):
        full = os.path.join(self.folder, "full.xml")
        with open(full, "w") as f:
            f.write(REPORT)
        status, printed = self.summary(ci=False, report=full)
        self.assertEqual(status, 1)
        self.assertIn("1 passed, 1 failed, 2 skipped", printed)
        self.assertIn("failed: Fails", printed)
        self.assertIn("skipped: NeedsSetpriv (setpriv is needed to drop root's privileges)",
                      printed)
        self.assertIn("skipped: e2e.Session (skipped: missing Xvfb, openbox)", printed)

    def test_ci_fails_only_on_skips_this_machine_could_run(self):
        for provided, expected in (((), 0), (("setpriv",), 1), (("Xvfb",), 0),
                                   (("Xvfb", "openbox"), 1)):
            with self.subTest(provided=provided):
                for name in os.listdir(self.bin):
                    os.unlink(os.path.join(self.bin, name))
                self.provide(*provided)
                status, printed = self.summary(ci=True)
                self.assertEqual(status, expected, printed)
                # Outside CI a skip is reported, never a failure.
                self.assertEqual(self.summary(ci=False)[0], 0)

    def test_ci_fails_on_a_reason_it_cannot_check(self):
        odd = os.path.join(self.folder, "odd.xml")
        with open(odd, "w") as f:
            f.write(REPORT.replace("setpriv is needed to drop root's privileges",
                                   "the moon is not full"))
        status, printed = self.summary(ci=True, report=odd)
        self.assertEqual(status, 1)
        self.assertIn("cannot check: the moon is not full", printed)


if __name__ == "__main__":
    unittest.main()
