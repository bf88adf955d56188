#!/usr/bin/python3
"""A file cut short from outside while Pelorin reads it shows "读取文件失败",
never a digest of bytes the file never held as a whole.

usage: changing_file_test.py PELORIN.EXE WINDOW-PROBE.EXE   (needs DISPLAY)
"""
import os
import sys
import tempfile
import time
import unittest

from window_scripting import Window, wine

PELORIN = PROBE = None
READ_FAILED = '读取文件失败'
SIZE = 4 << 30  # sparse: no disk space, and many seconds of reading


class ChangingFile(unittest.TestCase):
    def test_file_cut_while_read(self):
        with tempfile.TemporaryDirectory(prefix='pelorin-changing-') as folder:
            path = os.path.join(folder, 'download.iso')
            with open(path, 'wb') as f:
                f.truncate(SIZE)
            name = 'Z:' + path.replace('/', '\\')
            window = Window(PELORIN, PROBE, name)
            try:
                # The window shows once the digest is done: seconds into the
                # read of 4 GiB it does not show yet.
                time.sleep(3)
                self.assertEqual(wine(PROBE, '--visible').stdout.strip(), b'no',
                                 'the read ended before the cut: the test needs a larger file')
                os.truncate(path, 1 << 20)
                self.assertEqual(window.wait_for_fields(name, patience=120), (name, READ_FAILED))
                self.assertEqual(window.close(), 1)
            finally:
                window.kill()


if __name__ == '__main__':
    PELORIN, PROBE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
