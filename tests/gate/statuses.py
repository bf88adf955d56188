#!/usr/bin/python3
"""A test's status is its own: nothing in a build turns a failure into a pass
or a skip unseen. Of every test the build holds (ctest --show-only):
- no CTest property that overrules the exit status (WILL_FAIL, a pass or skip
  expression, a skip return code, DISABLED), but where EXPECTED_TO_FAIL says
  which probe and why;
- every Python script it runs ends its unittest run with the run's own status
  (no exit=False), and skips only where SKIPS_ALLOWED says why.
A change that needs another such place names it here, with its reason.

usage: statuses.py CTEST BUILD-FOLDER
"""
import json
import os
import re
import subprocess
import sys

# Tests that pass by failing: probes of the gate's own checks.
EXPECTED_TO_FAIL = {
    'memcheck_fails_on_a_leak': 'its probe leaks: memcheck must fail it',
    'sanitizers_stop_at_a_finding': "its probe's finding must stop it",
    'sanitizers_report_a_leak': 'its probe leaks: LeakSanitizer must fail it',
}
# Python tests that may skip, by their file's name.
SKIPS_ALLOWED = {
    'run_script_test.py': "the 32-bit road needs a host that runs 32-bit code, where the 32-bit build's presets "
                          "run; elsewhere that build is only checked, not run",
}
OVERRULING = ('WILL_FAIL', 'PASS_REGULAR_EXPRESSION', 'SKIP_REGULAR_EXPRESSION', 'SKIP_RETURN_CODE', 'DISABLED')
SKIP_CALL = re.compile(r'\bSkipTest\b|\bskipTest\(|\bunittest\.skip|\bskipIf\(|\bskipUnless\(')
OWN_STATUS_ENDED = re.compile(r'\bunittest\.main\([^)]*\bexit\s*=')


def read_text(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def faults(tests, read=read_text):
    """What overrules a status among the tests (CTest's JSON records)."""
    found = []
    for test in tests:
        name = test['name']
        for prop in test.get('properties', []):
            expected = prop['name'] == 'WILL_FAIL' and name in EXPECTED_TO_FAIL
            if prop['name'] in OVERRULING and prop['value'] and not expected:
                found.append('%s: %s overrules its exit status, and nothing here says why' % (name, prop['name']))
        command = test.get('command', [])
        if len(command) > 1 and os.path.basename(command[0]).startswith('python') and command[1].endswith('.py'):
            script = command[1]
            text = read(script)
            if OWN_STATUS_ENDED.search(text):
                found.append('%s: %s ends its run without its status (exit=)' % (name, script))
            if SKIP_CALL.search(text) and os.path.basename(script) not in SKIPS_ALLOWED:
                found.append('%s: %s skips, and nothing here says why it may' % (name, script))
    return found


def main(ctest, build):
    listed = subprocess.run([ctest, '--test-dir', build, '--show-only=json-v1'], capture_output=True, text=True,
                            check=True)
    tests = json.loads(listed.stdout)['tests']
    if not tests:
        print('statuses.py: %s holds no test' % build, file=sys.stderr)
        return 1
    found = faults(tests)
    for fault in found:
        print('statuses.py: %s' % fault, file=sys.stderr)
    if found:
        return 1
    print('statuses.py: %d tests, each with a status of its own' % len(tests))
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:]))
