#!/usr/bin/python3
"""Pelorin reads right on a Windows whose code page for non-Unicode programs is
not 936, an English or Japanese one: its window shows every text in UTF-16.
Through the ANSI interface its Chinese texts would show as "??" and mojibake,
and two different Chinese texts would compare equal, as the same question marks.

Wine takes a program's ANSI code page from its Linux locale: under C.UTF-8 it
is 1252.

usage: code_page_test.py PELORIN.EXE WINDOW-PROBE.EXE   (needs DISPLAY)
"""
import os
import sys
import unittest

from window_scripting import CAPTION, INVALID_NAME, Window, wine

PELORIN = PROBE = None
LOCALE = 'C.UTF-8'
MATCH = 'MD5 校验值与参照值相同！'
DIFFER = 'MD5 校验值与参照值不同！'


class OtherCodePage(unittest.TestCase):
    def test_texts_read_right(self):
        env = dict(os.environ, PELORIN_LOCALE=LOCALE)
        code_page = wine(PROBE, '--code-page', env=env).stdout.decode().strip()
        self.assertNotEqual(code_page, '936', 'the test needs a locale whose code page is not 936')
        missing = 'Z:\\pelorin-missing\\文件.txt'
        window = Window(PELORIN, PROBE, missing, env=env)
        try:
            self.assertEqual(window.wait_for_fields(missing), (missing, INVALID_NAME))
            self.assertEqual(window.fields('--labels'), (CAPTION, '计算(&A)'))
            self.assertEqual(window.fields('--compare', INVALID_NAME)[0], MATCH)
            self.assertEqual(window.fields('--compare', '中文中文中')[0], DIFFER)
            self.assertEqual(window.close(), 1)
        finally:
            window.kill()


if __name__ == '__main__':
    PELORIN, PROBE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
