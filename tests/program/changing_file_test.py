#!/usr/bin/python3
"""A file that changes while Pelorin reads it never shows a digest of bytes it
never held as a whole. A Windows program cannot open it for writing meanwhile,
and the file still gets its digest; a writer that share modes do not stop (a
Linux process here, another machine on a network share on Windows) cuts it or
makes it grow, and Pelorin shows "读取文件失败". Another program's writer keeps
Pelorin out; another reader does not.

Pelorin opens a name that code page 936 writes exactly by that form, and any
other by its UTF-16 form: the share modes are checked on both roads.

Each change comes once Pelorin is into the read, which the test sees from
Linux without touching the file, and while Pelorin is held still there
(SIGSTOP), so that it comes mid-read however busy the machine; its window
does not show yet then, which it does once the digest is done.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import hashlib
import os
import signal
import tempfile
import unittest

from window_scripting import INVALID_NAME, READ_FAILED, Holder, WindowTestCase, windows_path

SIZE = 1 << 30  # sparse: no disk space, and seconds of reading past the point where Pelorin is held
SIZE_DIGEST = 'cd573cfaace07e7949bc0c46028904ff'  # of SIZE zero bytes (hashlib)
IN_CODE_PAGE = 'download.iso'
OUTSIDE_CODE_PAGE = 'crâne 한국 \U0001f3b5.iso'  # no code page 936 form


def try_writing(name, meanwhile=lambda: None):
    """A Windows program (share modes hold between Windows programs only) tries
    to open the file for writing once `meanwhile` has run: its answer, and
    whether Pelorin's window showed then."""
    with Holder('--try-writing', name) as writer:
        if writer.line() != 'ready':
            return 'the writer never got ready', ''
        meanwhile()
        writer.say('now')
        return writer.line(), writer.line()


class ChangingFile(WindowTestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix='pelorin-changing-')

    def tearDown(self):
        self.folder.cleanup()

    def file(self, name, size=SIZE):
        """A file of zeros: its Linux path and its Windows name."""
        path = os.path.join(self.folder.name, name)
        with open(path, 'wb') as f:
            f.truncate(size)
        return path, windows_path(path)

    def start_reading(self, path, name):
        """Starts Pelorin on the file and holds it still once it is into the read."""
        self.start(name)
        failure = self.window.wait_until_reading(path)
        self.assertIsNone(failure, failure)
        self.readers = self.window.wait_until_read(path, 1 << 20)
        for pid in self.readers:
            os.kill(pid, signal.SIGSTOP)
        self.addCleanup(self.go_on)
        self.assertTrue(self.readers, 'Pelorin never read on')
        self.assertFalse(self.window.shows(), 'the read ended before Pelorin was held: the test needs a larger file')

    def go_on(self):
        """Lets the held Pelorin read on."""
        for pid in self.readers:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass  # ended, as a failed case's window is
        self.readers = set()

    def assert_shows_at_the_end(self, name, value):
        self.assertEqual(self.window.wait_for_fields(name), (name, value))
        self.assertEqual(self.window.close(), 1)

    def assert_read_failed_and_let_go(self, name):
        """The failure shows, and while Pelorin still runs a Windows program
        may open the file for writing: Pelorin let go of it."""
        self.assertEqual(self.window.wait_for_fields(name), (name, READ_FAILED))
        self.assertEqual(try_writing(name), ('opened', 'yes'))
        self.assertEqual(self.window.close(), 1)

    def test_cut_while_read(self):
        path, name = self.file(IN_CODE_PAGE)
        self.start_reading(path, name)
        os.truncate(path, 1 << 20)
        self.go_on()
        self.assert_read_failed_and_let_go(name)

    def test_grown_while_read(self):
        path, name = self.file(IN_CODE_PAGE)
        self.start_reading(path, name)
        with open(path, 'ab') as f:
            f.write(b'appended')
        self.go_on()
        self.assert_read_failed_and_let_go(name)

    def test_no_windows_program_can_write_it_while_read(self):
        for file_name in (IN_CODE_PAGE, OUTSIDE_CODE_PAGE):
            with self.subTest(name=file_name):
                path, name = self.file(file_name)
                # 'no': the window does not show yet, so the read was still going on.
                self.assertEqual(try_writing(name, lambda: self.start_reading(path, name)), ('sharing violation', 'no'))
                self.go_on()
                self.assert_shows_at_the_end(name, SIZE_DIGEST)

    def test_another_programs_writer_keeps_it_out_and_a_reader_does_not(self):
        self.start()
        for file_name in (IN_CODE_PAGE, OUTSIDE_CODE_PAGE):
            name = self.file(file_name, size=4096)[1]
            # A writer as a download manager keeps its file, shared with all; a reader sharing reading only.
            digest = hashlib.md5(bytes(4096)).hexdigest()
            for hold, value in (('--hold-writing', INVALID_NAME), ('--hold-reading', digest)):
                with self.subTest(name=file_name, hold=hold):
                    with Holder(hold, name) as holder:
                        self.assertEqual(holder.line(), 'held')
                        self.assertEqual(self.window.fields('--type', name), (name, value))
                        if hold == '--hold-reading':
                            # As Pelorin does, the reader keeps writers out.
                            self.assertEqual(try_writing(name)[0], 'sharing violation')
        self.assertEqual(self.window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
