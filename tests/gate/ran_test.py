#!/usr/bin/python3
"""What the check of a run's reports reads from GoogleTest's: a skip's reason,
as each GoogleTest version writes its message."""
import os
import sys
import unittest
import xml.etree.ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'lib'))
import ran  # noqa: E402


class SkipReason(unittest.TestCase):
    def test_each_versions_message_gives_the_reason(self):
        reason = 'needs Linux&apos;s files as drive Z:'
        cases = [
            ('Z:\\\\work\\\\tests\\\\dialog\\\\hardening_test.cpp:52&#x0A;' + reason, "needs Linux's files as drive Z:"),
            ('/work/tests/dialog/hardening_test.cpp:52&#x0A;' + reason + '&#x0A;', "needs Linux's files as drive Z:"),
            ('tests/x_test.cpp:7&#x0A;' + 'one&#x0A;two&#x0A;', 'one two'),
            ('', ''),
        ]
        for message, expected in cases:
            with self.subTest(message=message):
                element = xml.etree.ElementTree.fromstring('<skipped message="%s"/>' % message)
                self.assertEqual(ran.skip_reason(element), expected)
        self.assertEqual(ran.skip_reason(None), '')


if __name__ == '__main__':
    unittest.main(verbosity=2)
