#!/usr/bin/python3
"""Files dropped on the real Pelorin window by X11 drag and drop, from the Linux side.

usage: drop_test.py PELORIN.EXE WINDOW-PROBE.EXE   (needs DISPLAY and the project's Wine prefix)
"""
import hashlib
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, '..', '..', 'scripts', 'wine-run.sh')
CAPTION = 'Pelorin - Brennick Software Inc.'
INVALID_NAME = '文件名无效'
PELORIN = PROBE = None


def wine(*args, **kwargs):
    return subprocess.run([WINE_RUN, *args], capture_output=True, timeout=60, **kwargs)


def windows_path(path):
    return wine('winepath.exe', '-w', path).stdout.decode().strip()


def fields():
    """The file name and MD5 value fields of the running window."""
    lines = wine(PROBE).stdout.decode('gbk').splitlines() + ['', '']
    return lines[0], lines[1]


def wait_for_fields(name, patience=20):
    deadline = time.time() + patience
    while time.time() < deadline:
        shown = fields()
        if shown[0] == name and shown[1]:
            return shown
        time.sleep(0.2)
    return fields()


def drop(*paths):
    return subprocess.run([sys.executable, os.path.join(HERE, 'xdnd_drop.py'), CAPTION, *paths],
                          timeout=60).returncode


class Drop(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix='pelorin-drop-')
        self.pelorin = subprocess.Popen([WINE_RUN, PELORIN], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        time.sleep(2)  # let Pelorin bring up Wine's desktop before the probe starts
        self.assertEqual(fields(), ('', ''))

    def tearDown(self):
        if self.pelorin.poll() is None:
            os.killpg(self.pelorin.pid, signal.SIGKILL)
        self.pelorin.wait()
        self.folder.cleanup()

    def file(self, name, content):
        path = os.path.join(self.folder.name, name)
        with open(path, 'wb') as f:
            f.write(content)
        return path

    def close_normally(self):
        wine(PROBE, '--close')
        self.assertEqual(self.pelorin.wait(timeout=30), 1)

    def test_one_file_then_three_then_chinese_then_a_folder(self):
        first_content = os.urandom(70001)
        first = self.file('first file.bin', first_content)
        second = self.file('second.txt', b'second')
        third = self.file('third.txt', b'third')

        self.assertEqual(drop(first), 0)
        self.assertEqual(wait_for_fields(windows_path(first)),
                         (windows_path(first), hashlib.md5(first_content).hexdigest()))

        # Of three dropped files only the first counts.
        self.assertEqual(drop(second, third, first), 0)
        self.assertEqual(wait_for_fields(windows_path(second)),
                         (windows_path(second), hashlib.md5(b'second').hexdigest()))

        chinese = self.file('中文 文件.txt', b'chinese')
        self.assertEqual(drop(chinese), 0)
        self.assertEqual(wait_for_fields(windows_path(chinese)),
                         (windows_path(chinese), hashlib.md5(b'chinese').hexdigest()))

        folder = os.path.join(self.folder.name, 'a folder')
        os.mkdir(folder)
        self.assertEqual(drop(folder), 0)
        self.assertEqual(wait_for_fields(windows_path(folder)), (windows_path(folder), INVALID_NAME))
        self.close_normally()


if __name__ == '__main__':
    PELORIN, PROBE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
