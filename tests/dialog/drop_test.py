#!/usr/bin/python3
"""Files dropped on the real Pelorin window by X11 drag and drop, from the Linux side.

Run by CTest, which names the programs under test (needs DISPLAY and the project's Wine prefix).
"""
import hashlib
import os
import tempfile
import time
import unittest

from window_scripting import INVALID_NAME, VALUES_MATCH, Holder, WindowTestCase, drop, windows_path


class Drop(WindowTestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix='pelorin-drop-')
        self.start()
        self.assertEqual(self.window.all_fields(), ('', '', ''))

    def tearDown(self):
        self.folder.cleanup()

    def file(self, name, content):
        path = os.path.join(self.folder.name, name)
        with open(path, 'wb') as f:
            f.write(content)
        return path

    def test_one_file_then_three_then_chinese_then_a_folder(self):
        first_content = os.urandom(70001)
        first = self.file('first file.bin', first_content)
        second = self.file('second.txt', b'second')
        third = self.file('third.txt', b'third')

        self.assertEqual(drop(first), 0)
        self.assertEqual(self.window.wait_for_fields(windows_path(first)),
                         (windows_path(first), hashlib.md5(first_content).hexdigest()))

        # Of three dropped files only the first counts.
        self.assertEqual(drop(second, third, first), 0)
        self.assertEqual(self.window.wait_for_fields(windows_path(second)),
                         (windows_path(second), hashlib.md5(b'second').hexdigest()))

        chinese = self.file('中文 文件.txt', b'chinese')
        self.assertEqual(drop(chinese), 0)
        self.assertEqual(self.window.wait_for_fields(windows_path(chinese)),
                         (windows_path(chinese), hashlib.md5(b'chinese').hexdigest()))

        folder = os.path.join(self.folder.name, 'a folder')
        os.mkdir(folder)
        self.assertEqual(drop(folder), 0)
        self.assertEqual(self.window.wait_for_fields(windows_path(folder)), (windows_path(folder), INVALID_NAME))
        self.assertEqual(self.window.close(), 1)

    def test_name_too_long_to_hold_is_shown_whole_and_never_digested(self):
        # The long name's first 259 characters name another file, which exists.
        folder = os.path.join(self.folder.name, 'a' * 150)
        os.mkdir(folder)
        stem = windows_path(folder) + '\\'  # winepath itself does not take names this long
        cut_name, long_name = 'b' * (259 - len(stem)), 'b' * (300 - len(stem))
        cut = self.file(os.path.join(folder, cut_name), b'the file of the cut name')
        dropped = self.file(os.path.join(folder, long_name), b'the dropped file')

        self.assertEqual(drop(dropped), 0)
        self.assertEqual(self.window.wait_for_fields(stem + long_name), (stem + long_name, INVALID_NAME))
        self.assertEqual(self.window.fields('--calculate'), (stem + long_name, INVALID_NAME))
        # The name that does fit is digested as ever.
        self.assertEqual(drop(cut), 0)
        self.assertEqual(self.window.wait_for_fields(stem + cut_name),
                         (stem + cut_name, hashlib.md5(b'the file of the cut name').hexdigest()))
        self.assertEqual(self.window.close(), 1)

    def test_drop_while_a_box_is_up_changes_nothing(self):
        """The window is disabled while the Compare box or the file-open dialog is up."""
        compared_content = b'the compared file'
        compared = self.file('compared.txt', compared_content)
        other = self.file('other.txt', b'another file')
        digest = hashlib.md5(compared_content).hexdigest()
        self.assertEqual(drop(compared), 0)
        self.assertEqual(self.window.wait_for_fields(windows_path(compared)), (windows_path(compared), digest))
        for action, first_line in [(('--compare-held', digest), VALUES_MATCH), (('--browse-held',), 'open')]:
            with self.subTest(action=action[0]):
                with Holder(*action) as holder:
                    self.assertEqual(holder.line(), first_line)
                    drop(other)  # Wine may report it taken or refused; the window must not change
                    time.sleep(1)
                    self.assertEqual(self.window.all_fields(), (windows_path(compared), digest, digest))
                self.assertEqual(self.window.all_fields(), (windows_path(compared), digest, digest))
        # Once the box is gone, a drop counts again.
        self.assertEqual(drop(other), 0)
        self.assertEqual(self.window.wait_for_fields(windows_path(other)),
                         (windows_path(other), hashlib.md5(b'another file').hexdigest()))
        self.assertEqual(self.window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
