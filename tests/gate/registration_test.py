#!/usr/bin/python3
"""What the test command runs, checked: every test source under tests/ is
registered in a CMakeLists.txt there, and, given a build folder, every test
preset of that build that runs under Wine runs each of its tests labelled
"window" that is not slow.

usage: registration_test.py [BUILD-FOLDER]
"""
import json
import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
import lanes  # noqa: E402

TESTS = os.path.join(ROOT, 'tests')
SOURCE = re.compile(r'(_test\.(cpp|py)|_fuzzer\.cpp)$')
BUILD = None


def listed(*args):
    """The tests CTest lists, by name: their labels."""
    run = subprocess.run(['ctest', *args, '--show-only=json-v1'], cwd=ROOT, capture_output=True, text=True,
                         check=True)
    return {test['name']: {label for prop in test.get('properties', []) if prop['name'] == 'LABELS'
                           for label in prop['value']}
            for test in json.loads(run.stdout)['tests']}


class Sources(unittest.TestCase):
    def test_every_test_source_is_registered(self):
        registered = ''
        for folder, _, files in os.walk(TESTS):
            if 'CMakeLists.txt' in files:
                with open(os.path.join(folder, 'CMakeLists.txt')) as f:
                    registered += re.sub(r'#.*', '', f.read())
        sources = [os.path.relpath(os.path.join(folder, name), TESTS)
                   for folder, _, files in os.walk(TESTS) for name in files if SOURCE.search(name)]
        self.assertTrue(sources)
        for source in sources:
            with self.subTest(source):
                stem = os.path.splitext(os.path.basename(source))[0]
                self.assertRegex(registered, r'\b%s\b' % re.escape(stem), 'no CMakeLists.txt under tests/ registers it')


class Presets(unittest.TestCase):
    def test_every_wine_preset_runs_every_window_test_that_is_not_slow(self):
        build = os.path.basename(os.path.normpath(BUILD))
        everything = listed('--test-dir', BUILD)
        window = {name for name, labels in everything.items() if 'window' in labels and 'slow' not in labels}
        self.assertTrue(window, 'the build has no window test')
        wine = [preset for preset in lanes.load_presets().values() if preset.build == build and preset.wine]
        self.assertTrue(wine, 'no Wine preset runs the build %s' % build)
        for preset in wine:
            with self.subTest(preset.name):
                self.assertEqual(window - set(listed('--preset', preset.name)), set())


if __name__ == '__main__':
    if len(sys.argv) > 1:
        BUILD = sys.argv.pop(1)
    else:
        del Presets
    unittest.main(verbosity=2)
