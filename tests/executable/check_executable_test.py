#!/usr/bin/python3
"""check_executable.py fails on a copy of Pelorin.exe with each thing it checks
planted wrong, in the check that is for it, and passes the build's own.

usage: check_executable_test.py EXE OBJDUMP BITS VERSION   (as check_executable.py)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pefile

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = sys.argv[1:5]
EXE, BITS = ARGS[0], int(ARGS[2])


# Each plant takes the copy as pefile reads it and gives the bytes to write.
def header(field, value):
    def plant(pe):
        setattr(pe.OPTIONAL_HEADER, field, value)
        return pe.write()
    return plant


def without(flag):
    def plant(pe):
        pe.OPTIONAL_HEADER.DllCharacteristics &= ~flag
        return pe.write()
    return plant


def replaced(old, new):
    """The bytes replaced where they stand (the same length: nothing moves)."""
    def plant(pe):
        data = bytes(pe.write())
        assert len(old) == len(new) and data.count(old) == 1, old
        return data.replace(old, new)
    return plant


TRANSLATION = 'Translation'.encode('utf-16-le') + bytes(4)
# What is planted, and the check that must fail on it.
PLANTS = [
    ('a console program', header('Subsystem', 3), 'test_gui_of_its_machine_with_dep_and_aslr'),
    ("Vista's subsystem version", header('MajorSubsystemVersion', 6), 'test_gui_of_its_machine_with_dep_and_aslr'),
    ("Vista's system version", header('MajorOperatingSystemVersion', 6), 'test_gui_of_its_machine_with_dep_and_aslr'),
    ('no DEP', without(0x0100), 'test_gui_of_its_machine_with_dep_and_aslr'),
    ('no ASLR', without(0x0040), 'test_gui_of_its_machine_with_dep_and_aslr'),
    ('another execution level', replaced(b'"asInvoker"', b'"asInvokeR"'),
     'test_manifest_runs_as_invoker_and_keeps_the_look'),
    # The key, its terminator and the padding to the value: Chinese (PRC), then US English.
    ('another language in the version block',
     replaced(TRANSLATION + b'\x04\x08\xa8\x03', TRANSLATION + b'\x09\x04\xa8\x03'), 'test_version_block'),
]
if BITS == 64:
    PLANTS.append(('no high-entropy ASLR', without(0x0020), 'test_gui_of_its_machine_with_dep_and_aslr'))


def check(exe):
    return subprocess.run([sys.executable, os.path.join(HERE, 'check_executable.py'), exe, *ARGS[1:]],
                          capture_output=True, text=True)


class PlantedFiles(unittest.TestCase):
    def test_the_builds_own_passes(self):
        run = check(EXE)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_each_check_fails_on_what_is_planted_for_it(self):
        with tempfile.TemporaryDirectory(prefix='pelorin-planted-') as work:
            for what, plant, failing in PLANTS:
                with self.subTest(what):
                    copy = os.path.join(work, 'Pelorin.exe')
                    shutil.copy(EXE, copy)
                    pe = pefile.PE(copy)
                    planted = plant(pe)
                    pe.close()
                    with open(copy, 'wb') as f:
                        f.write(planted)
                    run = check(copy)
                    self.assertNotEqual(run.returncode, 0, '%s passed the checks' % what)
                    self.assertIn('FAIL: %s' % failing, run.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
