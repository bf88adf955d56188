#!/usr/bin/python3
"""The window helpers themselves, against a stand-in window whose fields change
late and whose exit code tells how it was closed: waiting for the fields waits,
close() answers the real exit code, and a start ends the window before it.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import unittest

from window_scripting import STAND_IN, WindowTestCase

LATE = '2000'  # milliseconds: long after the start, so that only a wait sees them


class Helpers(WindowTestCase):
    def test_waiting_for_fields_sees_them_come_late_and_close_answers_the_exit_code(self):
        window = self.start(LATE, program=STAND_IN)
        self.assertEqual(window.wait_for_fields('late.txt'), ('late.txt', 'late'))  # the value after the name
        self.assertEqual(window.close(), 3, '4: closed without its close box')

    def test_a_start_ends_the_window_before_it(self):
        first = self.start(program=STAND_IN)
        second = self.start(program=STAND_IN)
        self.assertIsNotNone(first.process.poll(), 'the first window still runs')
        self.assertEqual(second.close(), 3)


if __name__ == '__main__':
    unittest.main(verbosity=2)
