#!/usr/bin/python3
"""Checks what a run of the lanes reported against what it had to run, and
fails when they differ; scripts/test.sh runs it after the lanes. Every report
read is this run's: lanes.py makes their folder afresh.
- Each preset run, and each preset that reported, ran every test it holds and
  no other: the tests of the JUnit file its lane wrote are those `ctest --preset
  NAME` lists.
- Each test of a preset that runs a GoogleTest program left its report in the
  preset's own folder (GTEST_OUTPUT, which the test presets set), every case of
  it completed or skipped: GoogleTest writes it only once its run is whole, so
  a program cut short leaves none, whatever another preset's run of it shows.
  Each case skipped is printed with its reason; a skip fails the run but in a
  preset that allows them (lanes.py, "skipsAllowed"): where the test command
  gives every fixture, a case that skips has lost one.
- In a run of every preset, every test file of the repository is seen to run:
  each *_test.cpp as the file of a test case that a report holds completed,
  and each *_test.py as the CTest test of its name, NAME_tests, passed.

usage: ran.py [PRESET...]   (the presets lanes.py was given; every one when none)
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree

import lanes

REPORT = 'GTEST_OUTPUT=string_append:'


def junit_cases(preset):
    """The JUnit file's tests of a preset: {name: status}; None when there is none."""
    try:
        root = xml.etree.ElementTree.parse(os.path.join(lanes.LOGS, preset + '.xml')).getroot()
    except (OSError, xml.etree.ElementTree.ParseError):
        return None
    return {case.get('name'): case.get('status') for case in root.iter('testcase')}


def reported_presets():
    """The presets whose JUnit file is in the run's folder."""
    return [name[:-len('.xml')] for name in sorted(os.listdir(lanes.LOGS)) if name.endswith('.xml')]


def report_name(test):
    """The file a CTest test's GoogleTest report goes to in its preset's folder; None for another test."""
    for prop in test.get('properties', []):
        if prop['name'] == 'ENVIRONMENT_MODIFICATION':
            for change in prop['value']:
                if change.startswith(REPORT):
                    return change[len(REPORT):]
    return None


# GoogleTest's own line in a skip's message: the case's file and line.
SKIP_LOCATION = re.compile(r'^.*\.(?:cpp|h):\d+$')


def skip_reason(skipped):
    """The reason of a <skipped> element: its message's lines but GoogleTest's location
    and blank ones, however its version orders or ends them."""
    lines = [line.strip() for line in (skipped.get('message', '') if skipped is not None else '').splitlines()]
    return ' '.join(line for line in lines if line and not SKIP_LOCATION.match(line))


def report_faults(preset, test, name, completed_files, skips_allowed):
    """What is wrong with a test's GoogleTest report; the files of its completed cases go into completed_files."""
    path = os.path.join(lanes.LOGS, 'gtest', preset, name)
    try:
        cases = list(xml.etree.ElementTree.parse(path).getroot().iter('testcase'))
    except (OSError, xml.etree.ElementTree.ParseError) as error:
        return ['%s: %s left no whole GoogleTest report (%s): its program was cut short' % (preset, test, error)]
    faults = []
    if not cases:
        faults.append('%s: %s reports no case' % (preset, test))
    for case in cases:
        if case.get('result') == 'completed':
            completed_files.add(os.path.relpath(case.get('file'), lanes.ROOT))
        elif case.get('result') == 'skipped':
            reason = skip_reason(case.find('skipped'))
            print('ran.py: %s: %s skipped %s.%s: %s' % (preset, test, case.get('classname'), case.get('name'), reason))
            if not skips_allowed:
                faults.append('%s: %s.%s of %s skipped, where nothing may' % (preset, case.get('classname'),
                                                                               case.get('name'), test))
        else:
            faults.append('%s: %s.%s of %s was %s' % (preset, case.get('classname'), case.get('name'), test,
                                                      case.get('result')))
    return faults


def test_files():
    """The repository's test files, of each kind: a kind with none means the list is wrong."""
    listed = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard'], cwd=lanes.ROOT,
                            capture_output=True, text=True, check=True)
    files = {kind: [name for name in listed.stdout.splitlines() if name.endswith('_test' + kind) and
                    os.path.isfile(os.path.join(lanes.ROOT, name))] for kind in ('.cpp', '.py')}
    for kind, names in files.items():
        if not names:
            raise RuntimeError('the repository holds no *_test%s: the list of test files is wrong' % kind)
    return files


def main(names):
    presets = lanes.load_presets()
    host_runs_32_bit = lanes.host_answer()['PELORIN_HOST_32BIT'] == 'yes'
    planned, _ = lanes.plan(presets, names or lanes.default_presets(presets), host_runs_32_bit)
    everything, _ = lanes.plan(presets, lanes.default_presets(presets), host_runs_32_bit)
    run = [name for lane in planned for name in lane]
    faults = []
    passed = set()
    completed_files = set()
    for preset in sorted(set(run) | set(reported_presets())):
        cases = junit_cases(preset)
        if cases is None:
            faults.append('%s: no JUnit file of its run' % preset)
            continue
        listing = lanes.ctest_listing(preset)
        holds = {test['name'] for test in listing}
        for test in sorted(holds - set(cases)):
            faults.append('%s: %s did not run' % (preset, test))
        for test in sorted(set(cases) - holds):
            faults.append('%s: %s ran, which the preset does not hold' % (preset, test))
        for test in listing:
            report = report_name(test)
            if report is not None and test['name'] in cases:
                faults += report_faults(preset, test['name'], report, completed_files,
                                        presets[preset].skips_allowed)
        passed |= {name for name, status in cases.items() if status == 'run'}
    # The files are checked in a run of every preset, however the presets were named.
    if set(run) >= {name for lane in everything for name in lane}:
        files = test_files()
        for name in files['.cpp']:
            if name not in completed_files:
                faults.append('%s: no test case of it was reported completed' % name)
        for name in files['.py']:
            test = os.path.splitext(os.path.basename(name))[0] + 's'
            if test not in passed:
                faults.append('%s: its test %s was not reported passed' % (name, test))
    for fault in faults:
        print('ran.py: %s' % fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
