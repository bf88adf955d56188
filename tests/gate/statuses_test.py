#!/usr/bin/python3
"""statuses.py finds each way a test's status could be overruled, and passes
what only looks like one."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import statuses  # noqa: E402

ENDS_WELL = "if __name__ == '__main__':\n    unittest.main(verbosity=2)\n"


def test(name, command=('program',), **properties):
    return {'name': name, 'command': list(command),
            'properties': [{'name': key, 'value': value} for key, value in properties.items()]}


class Statuses(unittest.TestCase):
    def faults(self, tests, scripts=None):
        return statuses.faults(tests, read=lambda path: (scripts or {})[path])

    def test_each_way_to_overrule_a_status_is_found(self):
        cases = [
            ('expected to fail', test('dialog_tests', WILL_FAIL=True), 'WILL_FAIL'),
            ('a failure counted as a skip', test('dialog_tests', SKIP_RETURN_CODE=1), 'SKIP_RETURN_CODE'),
            ('a pass by its output', test('program_tests', PASS_REGULAR_EXPRESSION=['OK']), 'PASS_REGULAR_EXPRESSION'),
            ('a skip by its output', test('program_tests', SKIP_REGULAR_EXPRESSION=['skip']), 'SKIP_REGULAR'),
            ('not run at all', test('program_tests', DISABLED=True), 'DISABLED'),
            ("a probe's failure counted as a skip",
             test('memcheck_fails_on_a_leak', WILL_FAIL=True, SKIP_RETURN_CODE=1), 'SKIP_RETURN_CODE'),
            ('a Python run without its status', test('no_writes_tests', ('python3', 'no_writes_test.py')),
             'exit='),
            ('a Python skip nothing allows', test('release_tests', ('python3', 'release_test.py')), 'skips'),
        ]
        # Spelt apart, so that this file, which statuses.py reads too, holds neither.
        scripts = {'no_writes_test.py': "unittest.main(verbosity=2, %s=False)\n" % 'exit',
                   'release_test.py': "raise unittest.%s('PELORIN_HOST_32_BIT')\n" % ('Skip' + 'Test') + ENDS_WELL}
        for what, planted, said in cases:
            with self.subTest(what):
                found = self.faults([planted], scripts)
                self.assertEqual(len(found), 1, found)
                self.assertIn(said, found[0])

    def test_what_only_looks_like_it_passes(self):
        scripts = {'lanes_test.py': ENDS_WELL,
                   '/x/run_script_test.py': "raise unittest.%s('no 32-bit code')\n" % ('Skip' + 'Test')}
        tests = [test('memcheck_fails_on_a_leak', WILL_FAIL=True), test('lanes_tests', ('python3', 'lanes_test.py')),
                 test('run_script_tests', ('python3', '/x/run_script_test.py')),
                 test('flaky_fs_mount', ('python3', 'flaky_fs.py'), WILL_FAIL=False),
                 test('digest_tests', ('digest_tests', 'x.py'))]
        scripts['flaky_fs.py'] = 'mount()\n'
        self.assertEqual(self.faults(tests, scripts), [])


if __name__ == '__main__':
    unittest.main(verbosity=2)
