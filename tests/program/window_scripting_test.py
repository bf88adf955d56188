#!/usr/bin/python3
"""The window helpers themselves, against a stand-in window whose fields change
late and whose exit code tells how it was closed: a start returns once Wine's
desktop is up, waiting for the fields waits, close() answers the real exit
code, and a start ends the window before it.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import os
import time
import unittest

from window_scripting import STAND_IN, WindowTestCase, wine_env
from processes import desktop_is_up  # scripts/lib, which window_scripting puts on the path

LATE = '2000'  # milliseconds: long after the start, so that only a wait sees them


class Helpers(WindowTestCase):
    def test_waiting_for_fields_sees_them_come_late_and_close_answers_the_exit_code(self):
        # Wine ends the desktop a moment after its last program (this test runs
        # alone): the start must bring it up.
        prefix = wine_env()['WINEPREFIX']
        while desktop_is_up(prefix, os.environ['DISPLAY']):
            time.sleep(0.1)
        window = self.start(LATE, program=STAND_IN)
        self.assertTrue(desktop_is_up(prefix, os.environ['DISPLAY']), 'the start did not wait for the desktop')
        self.assertEqual(window.wait_for_fields('late.txt'), ('late.txt', 'late'))  # the value after the name
        self.assertEqual(window.close(), 3, '4: closed without its close box')

    def test_a_start_ends_the_window_before_it(self):
        first = self.start(program=STAND_IN)
        second = self.start(program=STAND_IN)
        self.assertIsNotNone(first.process.poll(), 'the first window still runs')
        self.assertEqual(second.close(), 3)


if __name__ == '__main__':
    unittest.main(verbosity=2)
