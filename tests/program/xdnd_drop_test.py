#!/usr/bin/python3
"""Files dropped on the real Pelorin window by X11 drag and drop, from the
Linux side, as a file manager drops them: Wine makes the drop handle that the
window takes. What the dialog does with a drop is tested in its own process
(tests/dialog/drop_test.cpp).

Run by CTest, which names the programs under test (needs DISPLAY and the project's Wine prefix).
"""
import hashlib
import os
import tempfile
import unittest

from window_scripting import WindowTestCase, windows_names


class Drop(WindowTestCase):
    def test_the_first_of_the_files_dropped_is_digested(self):
        with tempfile.TemporaryDirectory(prefix='pelorin-drop-') as folder:
            contents = {'first file.bin': os.urandom(70001), '中文 文件.txt': b'chinese', 'third.txt': b'third'}
            paths = []
            for name, content in contents.items():
                paths.append(os.path.join(folder, name))
                with open(paths[-1], 'wb') as f:
                    f.write(content)
            names = windows_names(*paths)
            window = self.start()
            self.assertEqual(window.all_fields(), ('', '', ''))
            for dropped in ([0], [1, 2, 0]):
                with self.subTest(dropped=dropped):
                    self.assertEqual(window.drop(*(paths[i] for i in dropped)), 0)
                    first = names[dropped[0]]
                    self.assertEqual(window.wait_for_fields(first),
                                     (first, hashlib.md5(contents[os.path.basename(paths[dropped[0]])]).hexdigest()))
            self.assertEqual(window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
