#!/usr/bin/python3
"""Checks what a run of the lanes reported against what it had to run, and
fails when they differ; scripts/test.sh runs it after the lanes.
- Each preset run ran every test it holds and no other: the tests of the JUnit
  file its lane wrote are those `ctest --preset NAME` lists.
- In a run of every preset, every test file of the repository is seen to run:
  each *_test.cpp as the file of a test case that GoogleTest's XML reports
  completed (GTEST_OUTPUT, which the test presets set), and each *_test.py as
  the CTest test of its name, NAME_tests, passed.

usage: ran.py [PRESET...]   (the presets lanes.py was given; every one when none)
"""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree

import lanes


def junit_cases(preset):
    """The JUnit file's tests of a preset: {name: status}; None when there is none."""
    try:
        root = xml.etree.ElementTree.parse(os.path.join(lanes.LOGS, preset + '.xml')).getroot()
    except (OSError, xml.etree.ElementTree.ParseError):
        return None
    return {case.get('name'): case.get('status') for case in root.iter('testcase')}


def googletest_files():
    """The source files of the test cases GoogleTest reports completed, relative to the checkout."""
    files = set()
    for report in glob.glob(os.path.join(lanes.LOGS, 'gtest', '*', '*.xml')):
        for case in xml.etree.ElementTree.parse(report).getroot().iter('testcase'):
            if case.get('result') == 'completed' and case.get('file'):
                files.add(os.path.relpath(case.get('file'), lanes.ROOT))
    return files


def test_files():
    listed = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard', '*_test.cpp',
                             '*_test.py'], cwd=lanes.ROOT, capture_output=True, text=True, check=True)
    return [name for name in listed.stdout.splitlines() if os.path.isfile(os.path.join(lanes.ROOT, name))]


def main(names):
    presets = lanes.load_presets()
    planned, _ = lanes.plan(presets, names or lanes.default_presets(presets),
                            lanes.host_answer()['PELORIN_HOST_32BIT'] == 'yes')
    faults = []
    passed = set()
    for preset in [name for lane in planned for name in lane]:
        cases = junit_cases(preset)
        if cases is None:
            faults.append('%s: no JUnit file of its run' % preset)
            continue
        holds = set(lanes.ctest_tests(preset))
        for test in sorted(holds - set(cases)):
            faults.append('%s: %s did not run' % (preset, test))
        for test in sorted(set(cases) - holds):
            faults.append('%s: %s ran, which the preset does not hold' % (preset, test))
        passed |= {name for name, status in cases.items() if status == 'run'}
    if not names:
        seen = googletest_files()
        for name in test_files():
            stem, extension = os.path.splitext(os.path.basename(name))
            if extension == '.cpp' and name not in seen:
                faults.append('%s: no test case of it was reported run' % name)
            if extension == '.py' and stem + 's' not in passed:
                faults.append('%s: its test %ss was not reported passed' % (name, stem))
    for fault in faults:
        print('ran.py: %s' % fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
