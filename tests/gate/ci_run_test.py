#!/usr/bin/python3
"""CI runs .ci/run on a clean clone: it must run the README's test command,
whole and from the checkout's top, on the machine and then in a fresh Debian 13
root, and fail when either fails."""
import os
import re
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))


class CiRun(unittest.TestCase):
    def test_it_runs_the_readmes_test_command(self):
        with open(os.path.join(ROOT, 'README.md')) as f:
            blocks = re.findall(r'^```sh\n(.*?)\n```$', f.read(), re.S | re.M)
        # The first runs the program, the second every test.
        self.assertGreaterEqual(len(blocks), 2)
        test_command = blocks[1].strip()
        self.assertNotIn('\n', test_command)
        with open(os.path.join(ROOT, '.ci', 'run')) as f:
            lines = [line.strip() for line in f if line.strip() and not line.lstrip().startswith('# ')]
        # Every line of it: one more (an exported setting, say) would change what the command runs.
        self.assertEqual(lines, ['#!/bin/bash', 'set -euo pipefail', 'cd "$(dirname "$0")/.."', 'status=0',
                                 test_command + ' || status=1',
                                 './scripts/in-debian13.sh ' + test_command + ' || status=1', 'exit "$status"'])


if __name__ == '__main__':
    unittest.main(verbosity=2)
