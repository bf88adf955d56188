#!/usr/bin/python3
"""scripts/lib/wine-server.sh starts the Wine server of a prefix to stay until
`wineserver -k`, however long no program runs (persistent with no time limit),
and apart from its caller's output: a server that kept the caller's pipe would keep a CTest test counted as
running until the server ended. A server killed leaves no Windows program of
its prefix behind once the fixture's stop, or a new start, has run. A stand-in loader takes the place of Wine's,
so that only the server itself runs, in a scratch prefix marked as made.
"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
from processes import is_running, processes, read_position  # noqa: E402


def servers(prefix):
    """The running Wine servers of a prefix, told by their folder, named after the prefix's device and inode."""
    info = os.stat(prefix)
    folder = 'server-%x-%x' % (info.st_dev, info.st_ino)
    return [process for process in processes()
            if process.name.startswith('wineserver') and process.folder and os.path.basename(process.folder) == folder]


class WineServer(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='pelorin-wine-server-')
        self.addCleanup(work.cleanup)
        self.work = work.name
        self.prefix = os.path.join(work.name, 'prefix')
        os.mkdir(self.prefix)
        open(os.path.join(self.prefix, '.pelorin-ready'), 'w').close()
        loader = os.path.join(work.name, 'wine')
        with open(loader, 'w') as f:
            f.write('#!/bin/sh\nexit 0\n')
        os.chmod(loader, stat.S_IRWXU)
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ('PELORIN_WINEARCH', 'WINEPREFIX')}
        self.env.update(PELORIN_WINEPREFIX=self.prefix, PELORIN_WINE=loader)
        self.end = [os.path.join(ROOT, 'scripts', 'lib', 'wine-server.sh'), 'stop']
        self.addCleanup(subprocess.run, self.end, env=self.env, check=False)

    def start(self, **kwargs):
        return subprocess.run([os.path.join(ROOT, 'scripts', 'lib', 'wine-server.sh')], env=self.env, **kwargs)

    def test_the_server_stays_apart_from_the_callers_output_until_ended(self):
        # Its output goes to a file, which a process it started may keep open:
        # through a pipe, that would keep the caller waiting.
        output = os.path.join(self.work, 'output')
        with open(output, 'w') as f:
            started = self.start(stdout=f, stderr=subprocess.STDOUT)
        with open(output) as f:
            self.assertEqual(started.returncode, 0, f.read())
        self.assertIsNone(read_position(output), 'what wine-server.sh started kept its output')
        server = servers(self.prefix)
        self.assertEqual(len(server), 1, 'one server runs for the prefix')
        # The stand-in loader never connects, so the server's own persistence, with
        # no time limit, is what keeps it.
        self.assertIn('-p', server[0].command, 'the server is not persistent')
        subprocess.run(self.end, env=self.env, check=True)
        self.assertEqual(servers(self.prefix), [], 'wineserver -k ends it')

    def test_a_server_killed_leaves_no_program_of_its_prefix(self):
        self.assertEqual(self.start(capture_output=True).returncode, 0)
        # A Windows program the server started, as services.exe is: Wine's loader
        # by its name, in the prefix, which outlives a server killed.
        program = os.path.join(self.work, 'wine64')
        shutil.copy('/bin/sleep', program)
        left = subprocess.Popen([program, 'infinity'], env=dict(self.env, WINEPREFIX=self.prefix))
        self.addCleanup(left.wait)
        self.addCleanup(left.kill)
        for server in servers(self.prefix):
            os.kill(server.pid, signal.SIGKILL)
        subprocess.run(self.end, env=self.env, capture_output=True)
        self.assertFalse(is_running(left.pid), 'the program the killed server left still runs')
        # And one left so when a server starts anew.
        left_again = subprocess.Popen([program, 'infinity'], env=dict(self.env, WINEPREFIX=self.prefix))
        self.addCleanup(left_again.wait)
        self.addCleanup(left_again.kill)
        self.assertEqual(self.start(capture_output=True).returncode, 0)
        self.assertFalse(is_running(left_again.pid), 'a server started beside a program left by an earlier one')


if __name__ == '__main__':
    unittest.main(verbosity=2)
