#!/usr/bin/python3
"""scripts/virtual-display.sh leaves no Xvfb and no file behind, whether its
command ends well or fails, and when it is interrupted (TERM, INT) while the
command runs; it ends with the command's status, or the signal's.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
from processes import is_running, processes  # noqa: E402
# The command notes its display and waits to be told to end with a status.
COMMAND = 'echo "$DISPLAY" >"$NOTES"; while [ ! -s "$END" ]; do sleep 0.05; done; exit "$(cat "$END")"'


class VirtualDisplay(unittest.TestCase):
    def test_it_leaves_nothing_behind(self):
        cases = [
            ('ends well', 0, 0),
            ('fails', 3, 3),
            ('interrupted by TERM', signal.SIGTERM, 143),
            ('interrupted by INT', signal.SIGINT, 130),
        ]
        for what, end, status in cases:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix='pelorin-display-test-') as work:
                temporary = os.path.join(work, 'tmp')
                os.mkdir(temporary)
                notes = os.path.join(work, 'xvfb-pid')
                told = os.path.join(work, 'end')
                env = dict(os.environ, TMPDIR=temporary, NOTES=notes, END=told)
                # In a process group of its own, as a shell runs it: an interrupt reaches the whole group.
                script = subprocess.Popen([os.path.join(ROOT, 'scripts', 'virtual-display.sh'), 'sh', '-c',
                                           COMMAND], env=env, start_new_session=True,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                while not (os.path.exists(notes) and os.path.getsize(notes)):
                    self.assertIsNone(script.poll(), 'the script ended before its command ran')
                    time.sleep(0.05)
                xvfb = [process.pid for process in processes()
                        if process.name == 'Xvfb' and process.parent == script.pid]
                self.assertEqual(len(xvfb), 1, 'one Xvfb, started by the script')
                self.addCleanup(lambda pid=xvfb[0]: is_running(pid) and os.kill(pid, signal.SIGKILL))
                if isinstance(end, signal.Signals):
                    os.killpg(script.pid, end)
                else:
                    with open(told, 'w') as f:
                        f.write(str(end))
                _, errors = script.communicate()
                self.assertEqual(script.returncode, status, errors)
                self.assertFalse(is_running(xvfb[0]), 'its Xvfb still runs')
                self.assertEqual(os.listdir(temporary), [], 'files left behind')


if __name__ == '__main__':
    unittest.main(verbosity=2)
