#!/usr/bin/python3
"""scripts/virtual-display.sh leaves no Xvfb and no file behind, whether its
command ends well or fails, and when it is interrupted (TERM, INT) while the
command runs; it ends with the command's status, or the signal's.
"""
import os
import signal
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
# The command notes its display and waits to be told to end with a status.
COMMAND = 'echo "$DISPLAY" >"$NOTES"; while [ ! -s "$END" ]; do sleep 0.05; done; exit "$(cat "$END")"'


def children(pid, name):
    found = []
    for child in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % child) as f:
                command, rest = f.read().split('(', 1)[1].rsplit(')', 1)
        except OSError:
            continue
        if command == name and int(rest.split()[1]) == pid:
            found.append(int(child))
    return found


def running(pid):
    try:
        with open('/proc/%d/stat' % pid) as f:
            return f.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except OSError:
        return False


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
                deadline = time.monotonic() + 60
                while not (os.path.exists(notes) and os.path.getsize(notes)) and script.poll() is None:
                    self.assertLess(time.monotonic(), deadline, 'the command never ran')
                    time.sleep(0.05)
                xvfb = children(script.pid, 'Xvfb')
                self.assertEqual(len(xvfb), 1, 'one Xvfb, started by the script')
                self.addCleanup(lambda pid=xvfb[0]: running(pid) and os.kill(pid, signal.SIGKILL))
                if isinstance(end, signal.Signals):
                    os.killpg(script.pid, end)
                else:
                    with open(told, 'w') as f:
                        f.write(str(end))
                _, errors = script.communicate(timeout=60)
                self.assertEqual(script.returncode, status, errors)
                self.assertFalse(running(xvfb[0]), 'its Xvfb still runs')
                self.assertEqual(os.listdir(temporary), [], 'files left behind')


if __name__ == '__main__':
    unittest.main(verbosity=2)
