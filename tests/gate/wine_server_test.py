#!/usr/bin/python3
"""scripts/lib/wine-server.sh starts the Wine server of a prefix to stay until
`wineserver -k`, however long no program runs (persistent with no time limit),
and apart from its caller's output: a server that kept the caller's pipe would keep a CTest test counted as
running until the server ended. A stand-in loader takes the place of Wine's,
so that only the server itself runs, in a scratch prefix marked as made.
"""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
from processes import processes, read_position  # noqa: E402


def servers(prefix):
    """The running Wine servers of a prefix, told by their folder, named after the prefix's device and inode."""
    info = os.stat(prefix)
    folder = 'server-%x-%x' % (info.st_dev, info.st_ino)
    return [process for process in processes()
            if process.name.startswith('wineserver') and process.folder and os.path.basename(process.folder) == folder]


class WineServer(unittest.TestCase):
    def test_the_server_stays_apart_from_the_callers_output_until_ended(self):
        work = tempfile.TemporaryDirectory(prefix='pelorin-wine-server-')
        self.addCleanup(work.cleanup)
        prefix = os.path.join(work.name, 'prefix')
        os.mkdir(prefix)
        open(os.path.join(prefix, '.pelorin-ready'), 'w').close()
        loader = os.path.join(work.name, 'wine')
        with open(loader, 'w') as f:
            f.write('#!/bin/sh\nexit 0\n')
        os.chmod(loader, stat.S_IRWXU)
        env = {name: value for name, value in os.environ.items() if name not in ('PELORIN_WINEARCH', 'WINEPREFIX')}
        env.update(PELORIN_WINEPREFIX=prefix, PELORIN_WINE=loader)
        end = [os.path.join(ROOT, 'scripts', 'lib', 'wine-server.sh'), 'stop']
        self.addCleanup(subprocess.run, end, env=env, check=False)
        # Its output goes to a file, which a process it started may keep open:
        # through a pipe, that would keep the caller waiting.
        output = os.path.join(work.name, 'output')
        with open(output, 'w') as f:
            started = subprocess.run([os.path.join(ROOT, 'scripts', 'lib', 'wine-server.sh')], env=env, stdout=f,
                                     stderr=subprocess.STDOUT)
        with open(output) as f:
            self.assertEqual(started.returncode, 0, f.read())
        self.assertIsNone(read_position(output), 'what wine-server.sh started kept its output')
        server = servers(prefix)
        self.assertEqual(len(server), 1, 'one server runs for the prefix')
        # The stand-in loader never connects, so the server's own persistence, with
        # no time limit, is what keeps it.
        self.assertIn('-p', server[0].command, 'the server is not persistent')
        subprocess.run(end, env=env, check=True)
        self.assertEqual(servers(prefix), [], 'wineserver -k ends it')


if __name__ == '__main__':
    unittest.main(verbosity=2)
