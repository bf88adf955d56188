#!/usr/bin/python3
"""The README's command to run Pelorin works on a host that runs no 32-bit
code: with PELORIN_NO_32BIT=1 it builds and runs the 64-bit Pelorin.exe, on a
virtual display of its own, and prints the digest the window shows.

usage: run_script_test.py SOURCE-ROOT
"""
import os
import subprocess
import sys
import unittest

ROOT = None


class RunScript(unittest.TestCase):
    def test_without_32_bit_code_it_runs_the_64_bit_program(self):
        env = dict(os.environ, PELORIN_NO_32BIT='1')
        env.pop('DISPLAY', None)  # it makes a virtual display, shows the window there and closes it
        run = subprocess.run([os.path.join(ROOT, 'scripts', 'run.sh'), 'docs/sample.txt'], cwd=ROOT, env=env,
                             capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertTrue(lines[0].startswith('running the 64-bit %s: PELORIN_NO_32BIT=1 is set'
                                            % os.path.join(ROOT, 'build', 'windows64', 'Pelorin.exe')), lines)
        self.assertIn('file name:  Z:%s' % os.path.join(ROOT, 'docs', 'sample.txt').replace('/', '\\'), lines)
        self.assertIn('MD5:        9e107d9d372bb6826bd81d3542a419d6', lines)


if __name__ == '__main__':
    ROOT = sys.argv.pop(1)
    unittest.main(verbosity=2)
