#!/usr/bin/python3
"""Pelorin reads right on a Windows whose code page for non-Unicode programs is
not 936, an English or Japanese one: its window shows every text in UTF-16.
Through the ANSI interface its Chinese texts would show as "??" and mojibake,
and two different Chinese texts would compare equal, as the same question marks.

Wine takes a program's ANSI code page from its Linux locale: under C.UTF-8 it
is 1252.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import hashlib
import os
import tempfile
import unittest

from window_scripting import (CALCULATE_LABEL, CAPTION, INVALID_NAME, PROBE, VALUES_DIFFER, VALUES_MATCH,
                              WindowTestCase, windows_path, wine)

LOCALE = 'C.UTF-8'
# 150 Chinese characters in three folders: 300 bytes in code page 936, too long
# there, but well under 259 UTF-16 units, as a name goes that the system's code
# page lacks. Only a Pelorin that runs in the other code page digests it.
LONG_CHINESE = ('文' * 50, '件' * 50, '名' * 50, 'a.txt')


class OtherCodePage(WindowTestCase):
    def test_texts_read_right(self):
        env = dict(os.environ, PELORIN_LOCALE=LOCALE)
        code_page = wine(PROBE, '--code-page', env=env).stdout.decode().strip()
        self.assertNotEqual(code_page, '936', 'the test needs a locale whose code page is not 936')
        missing = 'Z:\\pelorin-missing\\文件.txt'
        window = self.start(missing, env=env)
        self.assertEqual(window.wait_for_fields(missing), (missing, INVALID_NAME))
        self.assertEqual(window.fields('--labels'), (CAPTION, CALCULATE_LABEL))
        self.assertEqual(window.fields('--compare', INVALID_NAME)[0], VALUES_MATCH)
        self.assertEqual(window.fields('--compare', '中文中文中')[0], VALUES_DIFFER)

        with tempfile.TemporaryDirectory(prefix='pelorin-code-page-') as folder:
            path = os.path.join(folder, *LONG_CHINESE)
            os.makedirs(os.path.dirname(path))
            with open(path, 'wb') as f:
                f.write(b'chinese')
            # winepath writes no name this long: the folder's name, and the rest as it stands.
            name = '\\'.join((windows_path(folder),) + LONG_CHINESE)
            self.assertEqual(window.fields('--type', name), (name, hashlib.md5(b'chinese').hexdigest()))
            # A name this code page holds, and its OEM code page too, at another byte.
            accented = os.path.join(folder, 'café.txt')
            with open(accented, 'wb') as f:
                f.write(b'accented')
            name = windows_path(accented)
            self.assertEqual(window.fields('--type', name), (name, hashlib.md5(b'accented').hexdigest()))
        self.assertEqual(window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
