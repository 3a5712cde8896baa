#!/usr/bin/env python3
"""Checks of bench/run itself, on the smallest texts: the case table names
benchmarks that exist, a missed target or a case that cannot be measured
makes the run fail after writing its results, the results record the
spread of every case, and bench/report shows what the run measured.

    bench/run_test.py build/bench/palvero_bench
"""

import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.path.join(HERE, "run")
sys.path.insert(0, HERE)
import cases  # noqa: E402

BINARY = ""

# A table of cheap cases: the core repair beside fold on a thousand lines,
# how the core repair grows from 1,000 to 10,000 lines, and a case measured
# by a command of its own.
TABLE = textwrap.dedent("""\
    from cases import benchmark_case, growth_case, external_case
    CASES = [
        benchmark_case("repair", "RepairCore/Palvero", "Repair/Fold", "fold",
                       sizes=(1000,), target=1.0, target_sizes=(1000,)),
        growth_case("repair growth", "RepairCore/Palvero", small=1000, large=10000,
                    target=100.0),
        external_case("outside", {command}, "the other program", sizes=(1000,),
                      target=2.0, target_sizes=(1000,)),
    ]
""")

# Stands in for an external measuring script: prints what it was asked for.
EXTERNAL = textwrap.dedent("""\
    import json, sys
    args = dict(zip(sys.argv[1::2], sys.argv[2::2]))
    runs = int(args["--runs"])
    print("warming up", file=sys.stderr)
    print(json.dumps({"palvero": [3.0] * runs, "baseline": [2.0, 2.0, 1.0][:runs] + [2.0] * (runs - 3)}))
""")


class BenchRunTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="bench-run-test-")
        self.addCleanup(self.folder.cleanup)
        self.output = os.path.join(self.folder.name, "results.json")

    def table(self, command):
        external = os.path.join(self.folder.name, "external.py")
        with open(external, "w") as f:
            f.write(EXTERNAL)
        table = os.path.join(self.folder.name, "table.py")
        with open(table, "w") as f:
            f.write(TABLE.format(command=repr(command or [sys.executable, external])))
        return table

    def run_bench(self, *args, command=None):
        done = subprocess.run(
            [sys.executable, RUN, "--binary", BINARY, "--output", self.output,
             "--table", self.table(command), "--sizes", "1000,10000", *args],
            capture_output=True, text=True)
        with open(self.output) as f:
            return done.returncode, done.stdout, json.load(f)

    def test_every_benchmark_the_table_names_exists(self):
        listed = subprocess.run([BINARY, "--benchmark_list_tests"], capture_output=True,
                                text=True, check=True,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        names = {line.split("/iterations:")[0].split("/manual_time")[0]
                 for line in listed.stdout.split()}
        for case in cases.CASES:
            if case["kind"] == "external":
                program = case["command"][0]
                self.assertTrue(os.path.exists(os.path.join(HERE, "..", program)), case["case"])
                continue
            if case["kind"] == "growth":
                wanted = ["%s/%d" % (case["ours"], n) for n in (case["small"], case["large"])]
            else:
                wanted = ["%s/%d" % (name, case["args"].get(size, size))
                          for name in (case["ours"], case["baseline"]) for size in case["sizes"]]
            for name in wanted:
                self.assertIn(name, names, case["case"])

    def test_targets_met_and_missed(self):
        # The repair beats fold many times over on a thousand lines, so a
        # target a thousandth as large cannot be met.
        for scale, expected in ((1000.0, 0), (0.001, 1)):
            with self.subTest(scale=scale):
                status, printed, results = self.run_bench(
                    "--repetitions", "1", "--target-scale", str(scale))
                self.assertEqual(status, expected, printed)
                self.assertEqual(results["run"]["target_scale"], scale)
                by_case = {(r["case"], r["lines"]): r for r in results["results"]}
                self.assertEqual(set(by_case), {("repair", 1000), ("repair growth", 10000),
                                                ("outside", 1000)})
                self.assertEqual(("target missed" in printed), expected == 1)

    def test_results_record_the_run_and_the_spread(self):
        status, printed, results = self.run_bench("--repetitions", "3")
        self.assertEqual(status, 0, printed)
        run = results["run"]
        self.assertRegex(run["commit"], "^[0-9a-f]{40}$")
        self.assertIn(run["dirty"], (True, False))
        for key in ("cpu", "cores", "memory_gib", "qt", "platform"):
            self.assertIn(key, run["machine"])
        self.assertEqual(len(run["load_average_before"]), 3)
        self.assertEqual(len(run["load_average_after"]), 3)
        outside = [r for r in results["results"] if r["case"] == "outside"][0]
        self.assertEqual(outside["palvero"], {"runs": 3, "min": 3.0, "median": 3.0, "max": 3.0,
                                              "values": [3.0, 3.0, 3.0]})
        self.assertEqual(outside["baseline_value"],
                         {"runs": 3, "min": 1.0, "median": 2.0, "max": 2.0,
                          "values": [2.0, 2.0, 1.0]})
        self.assertEqual(outside["ratio"], 1.5)
        self.assertEqual(outside["target"], 2.0)
        for r in results["results"]:
            self.assertEqual(r["palvero"]["runs"], 3)
            self.assertLessEqual(r["palvero"]["min"], r["palvero"]["median"])
            self.assertLessEqual(r["palvero"]["median"], r["palvero"]["max"])
            self.assertEqual(r["unit"], "ms")

    def test_the_report_shows_what_the_run_measured(self):
        status, printed, results = self.run_bench("--repetitions", "2",
                                                  "--target-scale", "0.001")
        self.assertEqual(status, 1, printed)
        notes = os.path.join(self.folder.name, "notes.md")
        with open(notes, "w") as f:
            f.write("# Performance\n\nprose before\n\n<!-- measured -->\n\nprose after\n")
        page = os.path.join(self.folder.name, "performance.md")
        subprocess.run([sys.executable, os.path.join(HERE, "report"), "--results", self.output,
                        "--notes", notes, "--output", page], check=True, capture_output=True)
        with open(page) as f:
            text = f.read()
        self.assertIn(results["run"]["commit"], text)
        self.assertIn(results["run"]["machine"]["cpu"], text)
        self.assertIn("multiplied by 0.001", text)
        self.assertLess(text.index("prose before"), text.index("| case |"))
        self.assertLess(text.index("| case |"), text.index("prose after"))
        for r in results["results"]:
            row = [line for line in text.splitlines()
                   if line.startswith("| %s | %d |" % (r["case"], r["lines"]))]
            self.assertEqual(len(row), 1, r["case"])
            self.assertIn("**missed**", row[0])
            self.assertIn("%.2f" % r["ratio"], row[0])
        self.assertIn("Targets missed in this run", text)

    def test_a_case_that_cannot_be_measured_fails_the_run(self):
        status, printed, results = self.run_bench("--repetitions", "1",
                                                  command=[sys.executable, "-c", "exit(3)"])
        self.assertEqual(status, 1, printed)
        self.assertEqual(results["run"]["not_measured"], ["outside at 1000 lines"])
        self.assertIn("not measured: outside at 1000 lines", printed)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
