#!/usr/bin/python3
"""Wine's programs start with a fixed address-space layout
(scripts/lib/wine-env.sh): a program the scripts start, and one that it starts
in turn, as a test program starts Pelorin; why, wine-env.sh says.
"""
import os
import subprocess
import sys
import time
import unittest
import uuid

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
import processes  # noqa: E402

WINE_RUN = os.path.join(ROOT, 'scripts', 'lib', 'wine-run.sh')
ADDR_NO_RANDOMIZE = 0x0040000  # <linux/personality.h>
MARK = 'PELORIN_LAYOUT_TEST'


def marked(mark):
    """The test's two programs, by name, that run with the mark in their environment
    (Wine writes a program's command line where its Linux arguments were)."""
    found = {}
    for process in processes.processes():
        if process.command and processes.environment(process.pid).get(MARK) == mark:
            name = process.command[0].split()[0].lower().rsplit('\\', 1)[-1]
            if name in ('cmd.exe', 'find.exe'):
                found[name] = process.pid
    return found


def personality(pid):
    with open('/proc/%d/personality' % pid) as f:
        return int(f.read(), 16)


class AddressLayout(unittest.TestCase):
    def test_a_program_and_the_one_it_starts_have_a_fixed_layout(self):
        mark = uuid.uuid4().hex
        # cmd.exe starts find.exe, which reads its input to the end: both stay until it is closed.
        program = subprocess.Popen([WINE_RUN, 'cmd.exe', '/c', 'find.exe', 'x'], stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, env=dict(os.environ, **{MARK: mark}))
        try:
            found = marked(mark)
            while 'find.exe' not in found and program.poll() is None:
                time.sleep(0.05)
                found = marked(mark)
            layouts = {name: personality(pid) & ADDR_NO_RANDOMIZE != 0 for name, pid in found.items()}
        finally:
            program.stdin.close()
            program.wait()
        self.assertEqual(layouts, {'cmd.exe': True, 'find.exe': True},
                         'True: fixed, False: random (the programs found, by their names)')


if __name__ == '__main__':
    unittest.main()
