#!/usr/bin/python3
"""A Windows program's exit status reaches its caller unchanged under Wine, by
each road a test of the cross build takes: CTest's emulator
(scripts/lib/wine-test.sh) and wine-run.sh, which the Python tests start
Windows programs with. And a test program that runs no test fails, saying why, as does one that CTest's
emulator sees end before its run was whole, whatever its status, or whose
Wine server goes away while it runs: then nothing of the prefix is left; and
one a process of which is stopped: then nothing of it is left.
"""
import os
import signal
import subprocess
import sys
import time
import unittest
import uuid

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'program'))
import processes  # noqa: E402
from window_scripting import use_own_prefix, wine_env  # noqa: E402
EMULATOR = os.environ.get('PELORIN_EMULATOR', '')
EXIT_CODE = os.environ.get('PELORIN_EXIT_CODE_PROGRAM', '')
TEST_PROGRAM = os.environ.get('PELORIN_TEST_PROGRAM', '')
ROADS = {'emulator': EMULATOR, 'wine-run.sh': os.path.join(ROOT, 'scripts', 'lib', 'wine-run.sh')}
# The test program's runs here are not the preset's: they report nothing. What
# Wine itself prints comes in the console's code page (936), so the output is
# read with U+FFFD where it is not UTF-8, and any status still shows.
QUIET = {name: value for name, value in os.environ.items() if name != 'GTEST_OUTPUT'}


class ProgramStatus(unittest.TestCase):
    def test_each_exit_code_reaches_the_caller(self):
        for road, command in ROADS.items():
            for code in (0, 3, 77):
                with self.subTest(road=road, code=code):
                    ran = subprocess.run([command, EXIT_CODE, str(code)], capture_output=True, text=True,
                                         errors='replace')
                    self.assertEqual(ran.returncode, code, ran.stderr)

    def test_a_program_cut_short_fails_under_the_emulator(self):
        for code, status in ((0, 1), (3, 3)):
            with self.subTest(code=code):
                ran = subprocess.run([EMULATOR, EXIT_CODE, 'cut', str(code)], capture_output=True, text=True,
                                     errors='replace')
                self.assertEqual(ran.returncode, status, ran.stderr)
                self.assertIn('before its run was whole, in [ RUN      ] Cut.Short', ran.stderr)

    def test_a_program_whose_server_goes_away_fails_and_leaves_nothing(self):
        # In a prefix and with a server of the test's own: the lane's stay up.
        prefix = use_own_prefix(self)
        server_script = os.path.join(ROOT, 'scripts', 'lib', 'wine-server.sh')
        self.addCleanup(subprocess.run, [server_script, 'stop'], capture_output=True)
        subprocess.run([server_script], check=True, capture_output=True)
        held = subprocess.Popen([EMULATOR, EXIT_CODE, 'hold'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, errors='replace', env=wine_env())
        # Until the program is in its case, or has ended without getting there.
        for line in held.stdout:
            if line.rstrip('\r\n') == '[ RUN      ] Held.ForEver':
                break
        os.kill(processes.server(prefix).pid, signal.SIGKILL)
        out, err = held.communicate()
        self.assertNotEqual(held.returncode, 0, out)
        self.assertIn('the Wine server ended while', err)
        self.assertIn('before its run was whole, in [ RUN      ] Held.ForEver', err)
        self.assertEqual(processes.wine_programs(prefix), [])

    def test_a_program_stopped_fails_and_leaves_nothing(self):
        mark = uuid.uuid4().hex
        held = subprocess.Popen([EMULATOR, EXIT_CODE, 'start-held'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, errors='replace', env=dict(os.environ, PELORIN_STOP_TEST=mark))
        # The program that the test program started, as a test program starts Pelorin.
        started = []
        while not started and held.poll() is None:
            started = [pid for pid, words in processes.started_with('PELORIN_STOP_TEST', mark) if words[-1:] == ['hold']]
            time.sleep(0.05)
        for pid in started:
            os.kill(pid, signal.SIGSTOP)
        out, err = held.communicate()
        self.assertEqual(len(started), 1, err)
        self.assertNotEqual(held.returncode, 0, out)
        self.assertIn('was stopped', err)
        self.assertIn('before its run was whole', err)
        self.assertEqual(processes.started_with('PELORIN_STOP_TEST', mark), [])

    def test_a_test_program_that_runs_no_test_fails(self):
        for selects in ('--gtest_filter=NoSuchSuite.NoSuchTest', '--gtest_filter=-*'):
            with self.subTest(selects=selects):
                ran = subprocess.run([EMULATOR, TEST_PROGRAM, selects], capture_output=True, text=True,
                                     errors='replace', env=QUIET)
                self.assertEqual(ran.returncode, 1, ran.stdout)
                self.assertIn('This program ran no test', ran.stdout + ran.stderr)

    def test_a_test_program_that_runs_its_tests_passes(self):
        ran = subprocess.run([EMULATOR, TEST_PROGRAM, '--gtest_filter=Md5.ReproducesTheRfcSuite'], capture_output=True,
                             text=True, errors='replace', env=QUIET)
        self.assertEqual(ran.returncode, 0, ran.stdout)


if __name__ == '__main__':
    unittest.main(verbosity=2)
