#!/usr/bin/python3
"""Every road takes the file the user named, character for character.

Windows hands an ANSI program a code page 936 copy of each name, where a
character it lacks becomes a look-alike or "?". Files whose names differ only
by such characters lie side by side here with different contents; each name
must show its own file's digest. Here the road that only the process shows,
its command line, which Wine builds in UTF-16 from the Linux arguments; the
names typed, pasted, chosen in the file-open dialog and dropped are tested in
the dialog's own process (tests/dialog/names_test.cpp).

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import hashlib
import os
import tempfile
import unittest

from window_scripting import INVALID_NAME, WindowTestCase, windows_names


# Each name and a look-alike that code page 936's best fit makes of it.
LOOK_ALIKES = [
    ('crâne.txt', 'crane.txt'),
    ('\u00a5.txt', '\uffe5.txt'),  # yen sign, full-width yen sign
    ('soft\u00adhyphen.txt', 'soft-hyphen.txt'),
    ('x\u00b2.txt', 'x2.txt'),  # superscript two
    ('\u3197.txt', '中.txt'),  # ideographic annotation middle mark
]
NO_CODE_PAGE_FORM = ['\U0001f3b5.txt', '한국.txt', 'ä.txt']
IN_CODE_PAGE = ['中文 文件.txt']
MISSING = 'x\u00ady.txt'  # beside its look-alike x-y.txt
# One of each kind: a name beside its look-alike, one that code page 936 lacks
# every form of, one it writes exactly, and one that names no file.
ON_THE_COMMAND_LINE = ['crâne.txt', '\U0001f3b5.txt', '中文 文件.txt', MISSING]


class Names(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix='pelorin-names-')
        expected = []  # (Linux path, digest shown)
        names = [n for pair in LOOK_ALIKES for n in pair] + NO_CODE_PAGE_FORM + IN_CODE_PAGE + ['x-y.txt']
        for name in names:
            content = ('the file named %s' % name).encode()
            path = os.path.join(cls.folder.name, name)
            with open(path, 'wb') as f:
                f.write(content)
            if name != 'x-y.txt':
                expected.append((path, hashlib.md5(content).hexdigest()))
        expected.append((os.path.join(cls.folder.name, MISSING), INVALID_NAME))
        # (Linux path, its Windows name, digest shown)
        cls.expected = [(path, name, value)
                        for (path, value), name in zip(expected, windows_names(*(path for path, _ in expected)))]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_command_line(self):
        for path, name, value in self.expected:
            if os.path.basename(path) not in ON_THE_COMMAND_LINE:
                continue
            with self.subTest(name=os.path.basename(path)):
                window = self.start(name)
                self.assertEqual(window.wait_for_fields(name), (name, value))
                self.assertEqual(window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
