#!/usr/bin/python3
"""The shared mount of flaky_fs.py: the test runs that use it side by side
count themselves in and out, the last to leave unmounts it, and neither a count
left by a run that was interrupted nor a mount whose server was killed keeps the
next one from mounting it. Its changing files change as they say: each in its
size and bytes, not only in its write time.
"""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

FLAKY_FS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'flaky_fs.py')


class SharedMount(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='pelorin-flaky-fs-')
        self.addCleanup(work.cleanup)
        self.folder = os.path.join(work.name, 'flaky-fs')
        self.addCleanup(subprocess.run, ['fusermount3', '-u', '-q', self.folder], check=False)

    def flaky_fs(self, action):
        run = subprocess.run([sys.executable, FLAKY_FS, action, self.folder], capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)

    def state(self):
        """Whether its file serves, and the count of users."""
        with open(self.folder + '.users') as f:
            users = int(f.read())
        serves = os.path.ismount(self.folder) and os.path.getsize(os.path.join(self.folder, 'flaky.bin')) == 1 << 20
        return serves, users

    def test_the_last_run_to_leave_unmounts_it(self):
        self.flaky_fs('mount')
        self.assertEqual(self.state(), (True, 1))
        self.flaky_fs('mount')
        self.flaky_fs('unmount')
        self.assertEqual(self.state(), (True, 1), 'one run still uses it')
        self.flaky_fs('unmount')
        self.assertEqual(self.state(), (False, 0))

    def test_a_count_left_by_an_interrupted_run_is_reset(self):
        with open(self.folder + '.users', 'w') as f:
            f.write('3')
        self.flaky_fs('mount')
        self.assertEqual(self.state(), (True, 1))
        self.flaky_fs('unmount')
        self.assertEqual(self.state(), (False, 0))

    def test_a_mount_whose_server_was_killed_is_replaced(self):
        self.flaky_fs('mount')
        server = [pid for pid in filter(str.isdigit, os.listdir('/proc')) if self.serves_here(pid)]
        self.assertEqual(len(server), 1)
        os.kill(int(server[0]), signal.SIGKILL)
        with self.assertRaises(OSError):  # the mount is left, and every access fails
            os.stat(self.folder)
        self.flaky_fs('mount')
        self.assertEqual(self.state(), (True, 1))
        self.flaky_fs('unmount')
        self.assertEqual(self.state(), (False, 0))

    def test_each_changing_file_changes_once_the_read_reaches_its_offset(self):
        self.flaky_fs('mount')
        self.addCleanup(self.flaky_fs, 'unmount')
        at = 1000
        before = bytes((at + i) % 251 for i in range(16))
        cases = [('cut', at // 2, b''), ('grow', 2 << 20, before), ('rewrite', 1 << 20, bytes(b ^ 0xff for b in before))]
        for change, size, read_at_offset in cases:
            with self.subTest(change):
                path = os.path.join(self.folder, '%s-%d-test.bin' % (change, at))
                first = os.stat(path)
                self.assertEqual(first.st_size, 1 << 20)
                with open(path, 'rb', buffering=0) as f:
                    self.assertEqual(f.read(16), bytes(range(16)))
                    f.seek(at)
                    self.assertEqual(f.read(16), read_at_offset)
                changed = os.stat(path)
                self.assertEqual(changed.st_size, size)
                self.assertNotEqual(changed.st_mtime, first.st_mtime)

    def serves_here(self, pid):
        try:
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                return f.read().split(b'\0')[-3:-1] == [b'serve', self.folder.encode()]
        except OSError:
            return False


if __name__ == '__main__':
    unittest.main(verbosity=2)
