#!/usr/bin/python3
"""Every Windows program runs in Wine's preloader (scripts/lib/wine-env.sh says
why): one that CTest's emulator starts, and one that it starts in turn, as a
test program starts Pelorin.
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
import processes  # noqa: E402

EMULATOR = os.environ.get('PELORIN_EMULATOR', '')
EXIT_CODE = os.environ.get('PELORIN_EXIT_CODE_PROGRAM', '')
MARK = 'PELORIN_LAYOUT_TEST'


def marked(mark):
    """The test's programs by their argument, each as (pid, its Linux executable)."""
    found = {}
    for pid, words in processes.started_with(MARK, mark):
        if words and words[0].lower().endswith('pelorin_exit_code.exe'):
            try:
                found[words[-1]] = (pid, os.readlink('/proc/%d/exe' % pid))
            except OSError:
                pass  # gone meanwhile
    return found


class AddressLayout(unittest.TestCase):
    def test_a_program_and_the_one_it_starts_run_in_the_preloader(self):
        mark = uuid.uuid4().hex
        program = subprocess.Popen([EMULATOR, EXIT_CODE, 'start-held'], stdout=subprocess.DEVNULL,
                                   env=dict(os.environ, **{MARK: mark}))
        try:
            found = marked(mark)
            while 'hold' not in found and program.poll() is None:
                time.sleep(0.05)
                found = marked(mark)
            self.assertEqual(sorted(found), ['hold', 'start-held'], 'the programs found, by their arguments')
            for name, (pid, executable) in found.items():
                with self.subTest(program=name):
                    self.assertRegex(os.path.basename(executable), r'^wine(64)?-preloader(\.static)?$')
        finally:
            for pid, _ in marked(mark).values():
                os.kill(pid, signal.SIGKILL)
            program.wait()


if __name__ == '__main__':
    unittest.main()
