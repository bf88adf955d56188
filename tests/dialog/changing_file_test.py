#!/usr/bin/python3
"""A file that changes while Pelorin reads it never shows a digest of bytes it
never held as a whole. A Windows program cannot open it for writing meanwhile,
and the file still gets its digest; a writer that share modes do not stop (a
Linux process here, another machine on a network share on Windows) cuts it or
makes it grow, and Pelorin shows "读取文件失败".

Each change comes once Pelorin has the file open, which the test sees from
Linux without touching the file, and while its window does not show yet, which
it does once the digest is done.

usage: changing_file_test.py PELORIN.EXE WINDOW-PROBE.EXE   (needs DISPLAY)
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import time
import unittest

from window_scripting import WINE_RUN, Window, wait_until_open, wine

PELORIN = PROBE = None
READ_FAILED = '读取文件失败'
SIZE = 4 << 30  # sparse: no disk space, and many seconds of reading


def zeros_digest(size):
    digest = hashlib.md5()
    block = bytes(16 << 20)
    for _ in range(size // len(block)):
        digest.update(block)
    return digest.hexdigest()


class ChangingFile(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix='pelorin-changing-')
        self.path = os.path.join(self.folder.name, 'download.iso')
        with open(self.path, 'wb') as f:
            f.truncate(SIZE)
        self.name = 'Z:' + self.path.replace('/', '\\')
        self.window = None

    def tearDown(self):
        if self.window is not None:
            self.window.kill()
        self.folder.cleanup()

    def start_reading(self):
        self.window = Window(PELORIN, PROBE, self.name)
        self.assertTrue(wait_until_open(self.path), 'Pelorin never opened the file')
        time.sleep(0.5)  # past the open, into the read
        self.assertEqual(wine(PROBE, '--visible').stdout.strip(), b'no',
                         'the read ended before the change: the test needs a larger file')

    def assert_shows_at_the_end(self, value):
        self.assertEqual(self.window.wait_for_fields(self.name, patience=120), (self.name, value))
        self.assertEqual(self.window.close(), 1)

    def test_cut_while_read(self):
        self.start_reading()
        os.truncate(self.path, 1 << 20)
        self.assert_shows_at_the_end(READ_FAILED)

    def test_grown_while_read(self):
        self.start_reading()
        with open(self.path, 'ab') as f:
            f.write(b'appended')
        self.assert_shows_at_the_end(READ_FAILED)

    def test_no_windows_program_can_write_it_while_read(self):
        # Share modes hold between Windows programs only, so the writer is one.
        writer = subprocess.Popen([WINE_RUN, PROBE, '--try-writing', self.name], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            self.assertEqual(writer.stdout.readline().strip(), b'ready')
            self.start_reading()
            writer.stdin.write(b'now\n')
            writer.stdin.flush()
            self.assertEqual(writer.stdout.readline().strip(), b'sharing violation')
            self.assertEqual(writer.stdout.readline().strip(), b'no', 'the read ended before the writer tried')
        finally:
            writer.stdin.close()
            writer.wait(timeout=60)
            writer.stdout.close()
        self.assert_shows_at_the_end(zeros_digest(SIZE))


if __name__ == '__main__':
    PELORIN, PROBE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
