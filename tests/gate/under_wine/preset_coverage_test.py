#!/usr/bin/python3
"""Every test preset that runs this build under Wine runs each of the build's
tests labelled "window" that is not slow, and one that runs them as on a
user's Windows (PELORIN_AS_USERS) each run of a GoogleTest program (label
gtest), the slow ones too: each preset is asked by its own name, as lanes.py
runs it, and shown to be that preset by leaving out what its own filter leaves
out.

usage: preset_coverage_test.py BUILD-FOLDER
"""
import json
import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
import lanes  # noqa: E402

BUILD = os.environ.get('PELORIN_BUILD_FOLDER', '')


def listed(*args):
    """The tests CTest lists, by name: their labels."""
    run = subprocess.run(['ctest', *args, '--show-only=json-v1'], cwd=ROOT, capture_output=True, text=True,
                         check=True)
    return {test['name']: {label for prop in test.get('properties', []) if prop['name'] == 'LABELS'
                           for label in prop['value']}
            for test in json.loads(run.stdout)['tests']}


class Presets(unittest.TestCase):
    def test_every_wine_preset_runs_every_window_test_that_is_not_slow(self):
        build = os.path.basename(os.path.normpath(BUILD))
        everything = listed('--test-dir', BUILD)
        window = {name for name, labels in everything.items() if 'window' in labels and 'slow' not in labels}
        programs = {name for name, labels in everything.items() if 'gtest' in labels}
        self.assertIn('dialog_tests', window)
        self.assertIn('program_tests', window)
        self.assertIn('dialog_slow_tests', programs)
        wine = [preset for preset in lanes.load_presets().values() if preset.build == build and preset.wine]
        self.assertTrue(wine, 'no Wine preset runs the build %s' % build)
        with open(os.path.join(ROOT, 'CMakePresets.json')) as f:
            excluded = {preset['name']: preset.get('filter', {}).get('exclude', {}).get('label')
                        for preset in json.load(f)['testPresets']}
        for preset in wine:
            with self.subTest(preset.name):
                runs = listed('--preset', preset.name)
                if 'PELORIN_AS_USERS' in preset.environment:
                    self.assertEqual(programs - set(runs), set())
                    self.assertEqual({name for name, labels in runs.items() if 'gtest' not in labels}
                                     - {'wine_server_start', 'wine_server_stop'}, set())
                    continue
                self.assertEqual(window - set(runs), set())
                if excluded.get(preset.name):
                    left_out = re.compile(excluded[preset.name])
                    self.assertEqual([name for name, labels in runs.items()
                                      if any(left_out.search(label) for label in labels)], [])


if __name__ == '__main__':
    unittest.main(verbosity=2)
