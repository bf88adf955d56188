#!/usr/bin/python3
"""What the tests' waits read from /proc (scripts/lib/processes.py), against
processes started here: Wine's desktop is told by its prefix and its display
both, and how far a file is read by the file's whole path."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
import processes  # noqa: E402

# A process that holds the file named in its first argument open until its input ends.
HOLD = 'import sys\nf = open(sys.argv[1], "rb")\nf.read()\nprint("held", flush=True)\nsys.stdin.read()\n'


class Processes(unittest.TestCase):
    def start(self, *args, env=None):
        process = subprocess.Popen([sys.executable, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.addCleanup(process.wait)
        self.addCleanup(process.stdin.close)
        self.addCleanup(process.stdout.close)
        return process

    def test_the_desktop_is_that_of_its_prefix_and_display(self):
        env = dict(os.environ, WINEPREFIX='/pelorin/prefix-a', DISPLAY=':71')
        desktop = self.start('-c', 'import sys; print("up", flush=True); sys.stdin.read()', 'explorer.exe',
                             '/desktop', env=env)
        self.assertEqual(desktop.stdout.readline(), b'up\n')
        self.assertTrue(processes.desktop_is_up('/pelorin/prefix-a', ':71'))
        self.assertFalse(processes.desktop_is_up('/pelorin/prefix-a', ':72'), 'another display')
        self.assertFalse(processes.desktop_is_up('/pelorin/prefix-b', ':71'), 'another prefix')

    def test_how_far_a_file_is_read_by_its_whole_path(self):
        with tempfile.TemporaryDirectory(prefix='pelorin-processes-') as folder:
            held, beside = os.path.join(folder, 'a', 'download.iso'), os.path.join(folder, 'b', 'download.iso')
            for path in (held, beside):
                os.mkdir(os.path.dirname(path))
                with open(path, 'wb') as f:
                    f.write(bytes(1 << 20))
            holder = self.start('-c', HOLD, held)
            self.assertEqual(holder.stdout.readline(), b'held\n')
            self.assertEqual(processes.read_position(held), 1 << 20)
            self.assertIsNone(processes.read_position(beside), 'a file of the same name elsewhere')


if __name__ == '__main__':
    unittest.main(verbosity=2)
