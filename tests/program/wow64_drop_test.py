#!/usr/bin/python3
"""The file a name denotes, in a 32-bit and in a 64-bit Wine prefix.

On 64-bit Windows a 32-bit program sees System32 through the file-system
redirector, which swaps System32's files for SysWOW64's. Pelorin digests the
file the name denotes for the system's own programs, on every road: here the
road of a drop from outside, which only Linux can make; the command line is
tested from C++ (wow64_command_line_test.cpp), the names typed and chosen in the dialog's own
process (tests/dialog/wow64_names_test.cpp). The oracle is the bytes of the prefix's own files, hashed here
on Linux. PELORIN_WINEARCH tells which prefix the tests run in.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import hashlib
import os
import unittest

from window_scripting import WindowTestCase, wine_env, windows_path

WIN64 = os.environ.get('PELORIN_WINEARCH', 'win32') == 'win64'
PREFIX = os.path.realpath(wine_env()['WINEPREFIX'])
NATIVE = os.path.join(PREFIX, 'drive_c', 'windows', 'system32')
WOW = os.path.join(PREFIX, 'drive_c', 'windows', 'syswow64')  # only in a 64-bit prefix

DIFFERS = 'pelorin-differs.txt'
# A name outside code page 936, beside the look-alike its best fit makes of it.
OUTSIDE_CODE_PAGE = 'pelorin-crâne.txt'
BEST_FIT = 'pelorin-crane.txt'


def digest_of(path):
    with open(path, 'rb') as f:
        return hashlib.md5(f.read()).hexdigest()


class Redirection(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = [(NATIVE, DIFFERS, b'System32, native'), (NATIVE, OUTSIDE_CODE_PAGE, 'System32, crâne'.encode()),
                        (NATIVE, BEST_FIT, b'System32, crane')]
        if WIN64:
            cls.fixtures += [(WOW, DIFFERS, b'SysWOW64, 32-bit'), (WOW, OUTSIDE_CODE_PAGE, 'SysWOW64, crâne'.encode()),
                             (WOW, BEST_FIT, b'SysWOW64, crane')]
        for folder, name, content in cls.fixtures:
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(content)

    @classmethod
    def tearDownClass(cls):
        for folder, name, _ in cls.fixtures:
            os.remove(os.path.join(folder, name))

    def test_drop(self):
        window = self.start()
        dropped = [(NATIVE, DIFFERS), (NATIVE, OUTSIDE_CODE_PAGE)] + ([(WOW, DIFFERS), (WOW, OUTSIDE_CODE_PAGE)] if WIN64 else [])
        for folder, name in dropped:
            with self.subTest(folder=folder):
                path = os.path.join(folder, name)
                self.assertEqual(window.drop(path), 0)
                shown = window.wait_for_fields(windows_path(path))
                self.assertEqual(shown[0].lower(), windows_path(path).lower())
                self.assertEqual(shown[1], digest_of(path))
        self.assertEqual(window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
