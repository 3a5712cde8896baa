#!/usr/bin/env python3
"""scripts/configure, which scripts/start and scripts/test configure through:
a build folder made by a plain `cmake -S . -B build` (Makefiles) is
configured again with its own generator instead of failing on a mismatch,
and a new folder gets Ninja."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CONFIGURE = os.path.join(ROOT, "scripts", "configure")
# Only configuring is tried: no test or benchmark needs to be found.
OPTIONS = ["-DPALVERO_BUILD_TESTS=OFF", "-DPALVERO_BUILD_BENCH=OFF"]


def generator(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        return re.search(r"^CMAKE_GENERATOR:INTERNAL=(.*)$", cache.read(), re.M).group(1)


class Configure(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="configure-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def configure(self, build, *options):
        return subprocess.run([CONFIGURE, build, *OPTIONS, *options], capture_output=True,
                              text=True)

    def test_a_plain_cmake_folder_keeps_its_generator(self):
        build = os.path.join(self.folder, "build")
        subprocess.run(["cmake", "-S", ROOT, "-B", build, *OPTIONS], check=True,
                       capture_output=True)
        self.assertEqual(generator(build), "Unix Makefiles")
        run = self.configure(build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(generator(build), "Unix Makefiles")

    def test_a_new_folder_gets_ninja(self):
        build = os.path.join(self.folder, "build")
        run = self.configure(build)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(generator(build), "Ninja")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
