#!/usr/bin/python3
"""The file a name denotes, in a 32-bit and in a 64-bit Wine prefix.

On 64-bit Windows a 32-bit program sees System32 through the file-system
redirector, which swaps System32's files for SysWOW64's. Pelorin digests the
file the name denotes for the system's own programs, on every road: here the
roads whose names the process is handed, its command line and a drop from
outside; the names typed and chosen are tested in the dialog's own process
(tests/dialog/wow64_test.cpp). The 64-bit
Pelorin has no redirector to turn off and no Sysnative alias: each name means
its own folder. The oracle is the bytes of the prefix's own files, hashed here
on Linux. PELORIN_WINEARCH tells which prefix the tests run in.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import hashlib
import os
import tempfile
import unittest

import pefile

from window_scripting import INVALID_NAME, PELORIN, WindowTestCase, wine_env, windows_path

PROGRAM_64 = pefile.PE(PELORIN, fast_load=True).FILE_HEADER.Machine == 0x8664
WIN64 = os.environ.get('PELORIN_WINEARCH', 'win32') == 'win64'
PREFIX = os.path.realpath(wine_env()['WINEPREFIX'])
NATIVE = os.path.join(PREFIX, 'drive_c', 'windows', 'system32')
WOW = os.path.join(PREFIX, 'drive_c', 'windows', 'syswow64')  # only in a 64-bit prefix

DIFFERS = 'pelorin-differs.txt'
NATIVE_ONLY = 'pelorin-native-only.txt'
WOW_ONLY = 'pelorin-wow-only.txt'
MISSING = 'pelorin-missing.txt'
# A name outside code page 936, beside the look-alike its best fit makes of it.
OUTSIDE_CODE_PAGE = 'pelorin-crâne.txt'
BEST_FIT = 'pelorin-crane.txt'
SYSTEM32 = 'C:\\Windows\\System32\\'
SYSWOW64 = 'C:\\Windows\\SysWOW64\\'
SYSNATIVE = 'C:\\Windows\\Sysnative\\'


def shown_for(name, in_win32, in_win64):
    """What the value field shows for a name, given the file it denotes for a
    32-bit Pelorin in a 32-bit prefix and in a 64-bit one (None: none)."""
    if not PROGRAM_64:
        return digest_of(in_win64 if WIN64 else in_win32)
    if name.startswith(SYSNATIVE):
        return INVALID_NAME
    if name.startswith(SYSTEM32):
        native = os.path.join(NATIVE, name[len(SYSTEM32):])
        return digest_of(native if os.path.exists(native) else None)
    return digest_of(in_win64)


def digest_of(path):
    """What the value field shows for the Linux file: its digest, or the failure text for None."""
    if path is None:
        return INVALID_NAME
    with open(path, 'rb') as f:
        return hashlib.md5(f.read()).hexdigest()


class Redirection(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = [(NATIVE, DIFFERS, b'System32, native'), (NATIVE, NATIVE_ONLY, b'only native'),
                        (NATIVE, OUTSIDE_CODE_PAGE, 'System32, crâne'.encode()), (NATIVE, BEST_FIT, b'System32, crane')]
        if WIN64:
            cls.fixtures += [(WOW, DIFFERS, b'SysWOW64, 32-bit'), (WOW, WOW_ONLY, b'only 32-bit'),
                             (WOW, OUTSIDE_CODE_PAGE, 'SysWOW64, crâne'.encode()), (WOW, BEST_FIT, b'SysWOW64, crane')]
        for folder, name, content in cls.fixtures:
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(content)
        cls.scratch = tempfile.TemporaryDirectory(prefix='pelorin-wow64-')
        cls.ordinary = os.path.join(cls.scratch.name, 'ordinary.txt')
        with open(cls.ordinary, 'wb') as f:
            f.write(b'ordinary')

    @classmethod
    def tearDownClass(cls):
        for folder, name, _ in cls.fixtures:
            os.remove(os.path.join(folder, name))
        cls.scratch.cleanup()

    def test_command_line(self):
        cases = [
            (SYSTEM32 + DIFFERS, os.path.join(NATIVE, DIFFERS), os.path.join(NATIVE, DIFFERS)),
            (SYSNATIVE + DIFFERS, None, os.path.join(NATIVE, DIFFERS)),
            (SYSTEM32 + OUTSIDE_CODE_PAGE, os.path.join(NATIVE, OUTSIDE_CODE_PAGE), os.path.join(NATIVE, OUTSIDE_CODE_PAGE)),
        ]
        for name, in_win32, in_win64 in cases:
            with self.subTest(name=name):
                window = self.start(name)
                self.assertEqual(window.fields(), (name, shown_for(name, in_win32, in_win64)))
                self.assertEqual(window.close(), 1)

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
