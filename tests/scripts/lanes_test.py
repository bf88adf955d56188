#!/usr/bin/python3
"""The test command's lanes and counts, on a host that runs no 32-bit code and
on one that does, and the probe of scripts/host.sh that tells the two apart.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts'))
import lanes  # noqa: E402

# Test executables per preset, as ctest -N would count them.
COUNTS = {'windows': 35, 'windows-file-checks': 2, 'windows-wow64': 27}
NATIVE = ['host', 'host-sanitize', 'fuzz']


class Plan(unittest.TestCase):
    def test_a_host_without_32_bit_code_skips_the_32_bit_runs_and_counts_them(self):
        planned, skipped = lanes.plan(lanes.PRESETS, host_runs_32_bit=False)
        self.assertEqual(planned, [['host', 'host-sanitize', 'windows-file-checks', 'fuzz'], ['windows64']])
        self.assertEqual(skipped, ['windows', 'windows-wow64'])
        count = lanes.skipped_tests(skipped, COUNTS.get)
        self.assertEqual(count, 35 - 2 + 27)  # the file checks of windows still run
        self.assertEqual(lanes.skip_line(skipped, count, 'PELORIN_NO_32BIT=1 is set'),
                         "=== skipped: the 32-bit Pelorin.exe's 60 test executables under Wine "
                         "(presets windows and windows-wow64): PELORIN_NO_32BIT=1 is set")
        self.assertEqual(lanes.closing_line(41, 0, count), 'test executables: 41 passed, 0 failed, 60 skipped')

    def test_a_host_with_32_bit_code_runs_each_wine_preset_in_its_own_lane(self):
        planned, skipped = lanes.plan(lanes.PRESETS, host_runs_32_bit=True)
        self.assertEqual(planned, [NATIVE, ['windows'], ['windows-wow64'], ['windows64']])
        self.assertEqual(skipped, [])
        # Side by side, no two Wine lanes share a prefix.
        prefixes = [lanes.PREFIXES[lane[0]] for lane in planned[1:]]
        self.assertEqual(len(set(prefixes)), len(prefixes))

    def test_presets_named(self):
        cases = [
            (['windows64', 'host'], True, [['host'], ['windows64']], [], 0),
            (['windows'], False, [['windows-file-checks']], ['windows'], 33),
            (['windows-wow64'], False, [], ['windows-wow64'], 27),
            (['fuzz', 'windows'], True, [['fuzz'], ['windows']], [], 0),
        ]
        for presets, host_runs_32_bit, planned, skipped, count in cases:
            with self.subTest(presets=presets, host_runs_32_bit=host_runs_32_bit):
                self.assertEqual(lanes.plan(presets, host_runs_32_bit), (planned, skipped))
                self.assertEqual(lanes.skipped_tests(skipped, COUNTS.get), count)


class Tally(unittest.TestCase):
    def test_ctest_summaries(self):
        cases = [
            ('...\n100% tests passed, 0 tests failed out of 12\n\nTotal Test time (real) = 3.1 sec\n', (12, 0)),
            ('83% tests passed, 2 tests failed out of 12\n\nThe following tests FAILED:\n', (10, 2)),
            ('0% tests passed, 1 test failed out of 1\n', (0, 1)),
            ('CMake Error: no such preset\n', None),
        ]
        for output, tally in cases:
            with self.subTest(output=output):
                self.assertEqual(lanes.ctest_tally(output), tally)


class HostProbe(unittest.TestCase):
    def probe(self, **settings):
        """Sources a copy of host.sh in a folder of its own: its answer, its reason and what it left."""
        work = tempfile.mkdtemp(prefix='pelorin-host-probe-')
        self.addCleanup(shutil.rmtree, work)
        os.mkdir(os.path.join(work, 'scripts'))
        shutil.copy(os.path.join(ROOT, 'scripts', 'host.sh'), os.path.join(work, 'scripts'))
        env = {name: value for name, value in os.environ.items() if not name.startswith('PELORIN_')}
        env.update(settings)
        answer = subprocess.run(['bash', '-c', '. scripts/host.sh && echo "$PELORIN_HOST_32BIT" && '
                                 'echo "$PELORIN_NO_32BIT_WHY"'], cwd=work, env=env, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(answer.returncode, 0, answer.stderr)
        left = sorted(os.path.relpath(os.path.join(folder, name), work)
                      for folder, folders, files in os.walk(work) for name in folders + files)
        return answer.stdout.splitlines(), left

    def test_sourcing_it_leaves_no_file_behind(self):
        for settings in ({}, {'PELORIN_NO_32BIT': '1'}):
            with self.subTest(settings=settings):
                (answer, why), left = self.probe(**settings)
                self.assertIn(answer, ('yes', 'no'))
                self.assertEqual(answer == 'no', bool(why), why)
                if settings:
                    self.assertEqual((answer, why), ('no', 'PELORIN_NO_32BIT=1 is set'))
                self.assertEqual(left, ['scripts', os.path.join('scripts', 'host.sh')])


if __name__ == '__main__':
    unittest.main(verbosity=2)
