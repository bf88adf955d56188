#!/usr/bin/python3
"""The project's Wine prefixes keep their registries apart: a prefix made from
another (scripts/lib/wine-prefix.sh), as every prefix but the first of an
architecture is, shares the other's programs and libraries but not its hives,
and a change in it reaches no prefix of the lanes, the one it was made from
included.
"""
import os
import subprocess
import sys
import unittest
import uuid

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'program'))
import lanes  # noqa: E402
from window_scripting import use_own_prefix  # noqa: E402

WINE_ENV = os.path.join(ROOT, 'scripts', 'lib', 'wine-env.sh')
WINE_RUN = os.path.join(ROOT, 'scripts', 'lib', 'wine-run.sh')
HIVES = ('system.reg', 'user.reg', 'userdef.reg')
KEY = r'HKCU\Software\PelorinPrefixTest'


def wine_env(preset_environment=None):
    """The Wine environment wine-env.sh makes: this test's, or that of a preset's environment."""
    env = dict(os.environ)
    if preset_environment is not None:
        env = {name: value for name, value in env.items() if not name.startswith('PELORIN_WINE')}
        env.update(preset_environment)
    printed = subprocess.run(['bash', WINE_ENV], env=env, capture_output=True, text=True, check=True)
    return dict(env, **dict(line.split('=', 1) for line in printed.stdout.splitlines()))


def reads(prefix, text):
    """Whether one of the prefix's saved hives holds the text."""
    for hive in HIVES:
        with open(os.path.join(prefix, hive), encoding='utf-8', errors='replace') as f:
            if text in f.read():
                return True
    return False


class Prefixes(unittest.TestCase):
    def test_a_prefix_made_from_another_shares_its_libraries_and_keeps_its_registry(self):
        # A prefix of the test's own, made from the first of its architecture as
        # every other one is: its server can be ended here to have the hives
        # saved, which leaves alone the lane's, that every other test shares.
        lanes_prefixes = set()
        for preset in lanes.load_presets().values():
            if preset.wine:
                try:
                    lanes_prefixes.add(wine_env(preset.environment)['WINEPREFIX'])
                except subprocess.CalledProcessError:
                    pass  # a 32-bit prefix, on a host that runs no 32-bit code
        first = wine_env({'PELORIN_WINEARCH': wine_env()['WINEARCH']})['WINEPREFIX']
        prefix = use_own_prefix(self)
        env = wine_env()
        self.assertEqual(env['WINEPREFIX'], prefix)
        library = os.path.join('drive_c', 'windows', 'system32', 'kernel32.dll')
        self.assertTrue(os.path.samefile(os.path.join(prefix, library), os.path.join(first, library)))
        for hive in HIVES:
            with self.subTest(hive):
                self.assertFalse(os.path.samefile(os.path.join(prefix, hive), os.path.join(first, hive)))

        others = sorted(other for other in lanes_prefixes if os.path.exists(os.path.join(other, 'user.reg')))
        self.assertIn(first, others)
        mark = uuid.uuid4().hex
        add = subprocess.run([WINE_RUN, 'reg', 'add', KEY, '/v', 'Mark', '/d', mark, '/f'], env=env,
                             capture_output=True)
        self.assertEqual(add.returncode, 0, add.stderr)
        # The server saves the hives as it ends.
        subprocess.run(['wineserver', '-k'], env=env, capture_output=True)
        subprocess.run(['wineserver', '-w'], env=env, capture_output=True)
        self.assertTrue(reads(prefix, mark), 'the change was never saved in %s' % prefix)
        for other in others:
            with self.subTest(other):
                self.assertFalse(reads(other, mark), 'the change in %s reached it' % prefix)


if __name__ == '__main__':
    unittest.main(verbosity=2)
