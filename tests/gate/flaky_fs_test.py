#!/usr/bin/python3
"""The mount of flaky_fs.py, in the folder PELORIN_FLAKY_FS names as the test
presets set it: it serves until it is unmounted, a mount again replaces the
one before, and a mount whose server was killed keeps no later run from
mounting it. Its changing files change as they say: each in its size and
bytes, not only in its write time.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
FLAKY_FS = os.path.join(ROOT, 'tests', 'flaky_fs.py')
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
sys.path.insert(0, os.path.join(ROOT, 'tests'))
from processes import processes  # noqa: E402
from flaky_fs import FILE_NAME, SIZE, pattern, release_folder  # noqa: E402


class Mount(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='pelorin-flaky-fs-')
        self.addCleanup(work.cleanup)
        self.folder = os.path.join(work.name, 'flaky-fs')
        self.addCleanup(subprocess.run, ['fusermount3', '-u', '-q', self.folder], check=False)

    def flaky_fs(self, action):
        run = subprocess.run([sys.executable, FLAKY_FS, action], capture_output=True, text=True,
                             env=dict(os.environ, PELORIN_FLAKY_FS=self.folder))
        self.assertEqual(run.returncode, 0, run.stderr)

    def serves(self):
        return os.path.ismount(self.folder) and os.path.getsize(os.path.join(self.folder, FILE_NAME)) == SIZE

    def servers(self):
        return [process.pid for process in processes() if process.command[-2:] == ['serve', self.folder]]

    def test_it_serves_until_unmounted_and_a_mount_again_replaces_it(self):
        self.flaky_fs('mount')
        self.assertTrue(self.serves())
        first = self.servers()
        self.assertEqual(len(first), 1)
        self.flaky_fs('mount')
        self.assertTrue(self.serves())
        while first[0] in self.servers():
            time.sleep(0.1)  # the server of an unmounted file system ends in its own time
        second = self.servers()
        self.assertEqual(len(second), 1)
        self.assertNotEqual(second, first)
        self.flaky_fs('unmount')
        self.assertFalse(self.serves())
        self.flaky_fs('unmount')  # nothing left to unmount

    def test_it_needs_the_folder_named(self):
        run = subprocess.run([sys.executable, FLAKY_FS, 'mount'], capture_output=True, text=True,
                             env={name: value for name, value in os.environ.items() if name != 'PELORIN_FLAKY_FS'})
        self.assertNotEqual(run.returncode, 0)
        self.assertIn('PELORIN_FLAKY_FS', run.stderr)

    def test_a_mount_whose_server_was_killed_is_replaced(self):
        self.flaky_fs('mount')
        server = self.servers()
        self.assertEqual(len(server), 1)
        os.kill(server[0], signal.SIGKILL)
        with self.assertRaises(OSError):  # the mount is left, and every access fails
            os.stat(self.folder)
        self.flaky_fs('mount')
        self.assertTrue(self.serves())
        self.flaky_fs('unmount')
        self.assertFalse(self.serves())

    def test_each_changing_file_changes_once_the_read_reaches_its_offset(self):
        self.flaky_fs('mount')
        self.addCleanup(self.flaky_fs, 'unmount')
        at = 1000
        before = pattern(at, 16)
        cases = [('cut', at // 2, b''), ('grow', 2 * SIZE, before), ('rewrite', SIZE, bytes(b ^ 0xff for b in before))]
        for change, size, read_at_offset in cases:
            with self.subTest(change):
                path = os.path.join(self.folder, '%s-%d-test.bin' % (change, at))
                first = os.stat(path)
                self.assertEqual(first.st_size, SIZE)
                with open(path, 'rb', buffering=0) as f:
                    self.assertEqual(f.read(16), pattern(0, 16))
                    f.seek(at)
                    self.assertEqual(f.read(16), read_at_offset)
                changed = os.stat(path)
                self.assertEqual(changed.st_size, size)
                self.assertNotEqual(changed.st_mtime, first.st_mtime)

    def test_a_held_read_ends_once_its_reader_is_killed(self):
        # A process killed in the middle of a read of a FUSE file system ends only
        # once the read is answered: were it held on, it would never end.
        self.flaky_fs('mount')
        self.addCleanup(self.flaky_fs, 'unmount')
        tag = 'killed-%d' % os.getpid()
        reader = subprocess.Popen(['dd', 'if=' + os.path.join(self.folder, 'hold-16-%s.bin' % tag), 'of=/dev/null',
                                   'bs=16', 'count=2'], stderr=subprocess.DEVNULL)
        while not os.path.exists(os.path.join(release_folder(self.folder), tag + '.held')):
            self.assertIsNone(reader.poll(), 'the read ended before it was held')
            time.sleep(0.05)
        reader.kill()
        self.assertEqual(reader.wait(), -signal.SIGKILL)


if __name__ == '__main__':
    unittest.main(verbosity=2)
