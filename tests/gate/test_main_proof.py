#!/usr/bin/python3
"""Each test program proves its own run (tests/test_main.cpp): a case that
fails fails it, as does a case that skips where skips are not allowed, a case
that ends the program, a run of no case and a file of it that holds none; a
run of passing cases passes, and so does a skip where the preset allows them.

usage: test_main_proof.py PROBE EMPTY-FILE-PROBE
"""
import os
import subprocess
import sys
import unittest

PROBE, EMPTY_FILE_PROBE = sys.argv[1:3]
# Not the preset's runs: they report nothing, and allow no skip but where a case says.
QUIET = {name: value for name, value in os.environ.items() if name not in ('GTEST_OUTPUT', 'PELORIN_SKIPS_ALLOWED')}


def run(program, selects, **env):
    return subprocess.run([program, '--gtest_filter=' + selects], capture_output=True, text=True,
                          env=dict(QUIET, **env))


class TestMain(unittest.TestCase):
    def test_each_way_a_run_ends(self):
        cases = [
            (PROBE, 'Probe.Passes', {}, 0, ''),
            (PROBE, 'Probe.Fails', {}, 1, 'planted'),
            (PROBE, 'Probe.Skips', {}, 1, 'Cases skipped: 1'),
            (PROBE, 'Probe.Skips', {'PELORIN_SKIPS_ALLOWED': 'as the preset says'}, 0, ''),
            (PROBE, 'Probe.Exits', {}, 1, 'exited before its run was whole, in Probe.Exits'),
            (PROBE, 'NoSuchSuite.*', {}, 1, 'This program ran no test'),
            (EMPTY_FILE_PROBE, 'Probe.Passes', {}, 1, 'empty_test.cpp holds no test case in this build'),
        ]
        for program, selects, env, status, said in cases:
            with self.subTest(program=os.path.basename(program), selects=selects, env=env):
                ran = run(program, selects, **env)
                self.assertEqual(ran.returncode, status, ran.stdout + ran.stderr)
                self.assertIn(said, ran.stdout + ran.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
