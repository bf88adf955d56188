#!/usr/bin/python3
"""The test command's lanes and counts, on a host that runs no 32-bit code and
on one that does; the whole command with stand-ins for cmake and ctest, which
must fail, and say why, whenever a test, a build or a run's results fail; and
the probe of scripts/lib/host.sh that tells the two kinds of host apart.
"""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
from xml.sax.saxutils import escape

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
import lanes  # noqa: E402

PRESETS = lanes.load_presets()
# Each stand-in ctest runs two tests, which pass unless a case says otherwise.
PASSING = 2 * len(lanes.default_presets(PRESETS))
# Tests per preset, as the stand-in ctest lists them (numbers of its own, not
# the presets' real counts), and per build, which holds more than a preset
# that filters it.
COUNTS = {'host': 20, 'host-sanitize': 8, 'windows': 35, 'windows-file-checks': 3, 'windows-wow64': 27,
          'windows64': 28, 'fuzz': 4}
BUILD_COUNTS = {'windows': 40}
NATIVE = ['host', 'host-sanitize']

# Stands in for ctest: each preset's results as the case gives them in
# STAND_IN_RESULTS ("run", "fail" and "skip" for a test each; "none" for a run that
# leaves no results), what a failure prints, in the case's encoding, its count
# of tests, and its arguments, noted in STAND_IN_NOTES.
CTEST = r'''#!/usr/bin/python3
import json, os, sys
from xml.sax.saxutils import escape
args = sys.argv[1:]
case = json.loads(os.environ['STAND_IN_CASE'])
if '--show-only=json-v1' in args:
    count = case['counts'][args[args.index('--preset') + 1]] if '--preset' in args else case['build_count']
    print(json.dumps({'kind': 'ctestInfo', 'tests': [{'name': 't%d' % i} for i in range(count)]}))
    sys.exit(0)
preset = args[args.index('--preset') + 1]
with open(os.environ['STAND_IN_NOTES'], 'a') as notes:
    notes.write('ctest %s\n' % json.dumps(args))
results = case['results'].get(preset, ['run', 'run'])
if results == 'none':
    print('No tests were found!!!')  # which --no-tests=error makes a failure
    sys.exit(8)
cases = []
for i, result in enumerate(results):
    output = case['outputs'].get(preset, 'planted failure in %s' % preset) if result == 'fail' else ''
    print('%d/%d Test #%d: t%d ... %s' % (i + 1, len(results), i + 1, i,
                                         {'run': 'Passed', 'fail': 'Failed', 'skip': 'Skipped'}[result]))
    sys.stdout.flush()
    sys.stdout.buffer.write(output.encode(case['encoding']) + b'\n')
    sys.stdout.buffer.flush()
    skipped = '<skipped message="SKIP_RETURN_CODE=77"/>' if result == 'skip' else ''
    cases.append('<testcase name="t%d" status="%s">%s<system-out>%s</system-out></testcase>'
                 % (i, 'notrun' if result == 'skip' else result, skipped, escape(output)))
with open(args[args.index('--output-junit') + 1], 'w') as f:
    f.write('<?xml version="1.0"?><testsuite tests="%d">%s</testsuite>' % (len(cases), ''.join(cases)))
sys.exit(case['statuses'].get(preset, 8 if 'fail' in results else 0))
'''

# Stands in for cmake: a build preset named in the case's failing_builds fails;
# each configure is noted in STAND_IN_NOTES with its options.
CMAKE = r'''#!/usr/bin/python3
import json, os, sys
case = json.loads(os.environ['STAND_IN_CASE'])
build = sys.argv[sys.argv.index('--preset') + 1]
if '--build' not in sys.argv:
    with open(os.environ['STAND_IN_NOTES'], 'a') as notes:
        notes.write('configure %s %s\n' % (build, ','.join(a for a in sys.argv[1:] if a.startswith('--'))))
if build in case['failing_builds']:
    sys.exit('error: a build failure planted in %s' % build)
'''

# Stands in for wine-prefix.sh: the prefix of a preset named in the case's
# failing_prefixes, known by its folder's name, fails to be made.
WINE_PREFIX = r'''#!/usr/bin/python3
import json, os, sys
case = json.loads(os.environ['STAND_IN_CASE'])
prefix = os.path.basename(os.environ.get('PELORIN_WINEPREFIX', 'default-' + os.environ['PELORIN_WINEARCH']))
if prefix in case['failing_prefixes']:
    sys.exit('wineboot: a failure planted in %s' % prefix)
'''


class Plan(unittest.TestCase):
    def test_a_host_without_32_bit_code_skips_the_32_bit_runs_and_counts_them(self):
        planned, skipped = lanes.plan(PRESETS, lanes.default_presets(PRESETS), host_runs_32_bit=False)
        self.assertEqual(planned, [['host', 'host-sanitize', 'windows-file-checks'], ['fuzz'], ['windows64'],
                                   ['windows64-as-users']])
        self.assertEqual(skipped, ['windows', 'windows-wow64'])
        count = lanes.skipped_tests(PRESETS, skipped, COUNTS.get)
        self.assertEqual(count, 35 - 3 + 27)  # the file checks of windows still run
        self.assertEqual(lanes.skip_line(skipped, count, 'PELORIN_NO_32BIT=1 is set'),
                         "=== skipped: the 32-bit Pelorin.exe's 59 tests under Wine "
                         "(presets windows and windows-wow64): PELORIN_NO_32BIT=1 is set")
        self.assertEqual(lanes.closing_line(41, 0, count), 'tests: 41 passed, 0 failed, 59 skipped')

    def test_a_host_with_32_bit_code_runs_each_wine_preset_in_its_own_lane(self):
        planned, skipped = lanes.plan(PRESETS, lanes.default_presets(PRESETS), host_runs_32_bit=True)
        # The fuzzers, whose run takes a fixed time, from the start in a lane of their own.
        self.assertEqual(planned, [NATIVE, ['fuzz'], ['windows'], ['windows-wow64'], ['windows64'],
                                   ['windows64-as-users']])
        self.assertEqual(skipped, [])
        # Side by side, no two Wine lanes share a prefix.
        prefixes = [PRESETS[lane[0]].wine for lane in planned if PRESETS[lane[0]].wine]
        self.assertEqual(len(set(prefixes)), len(prefixes))

    def test_presets_named(self):
        cases = [
            (['windows64', 'host'], True, [['host'], ['windows64']], [], 0),
            (['windows'], False, [['windows-file-checks']], ['windows'], 32),
            (['windows-wow64'], False, [], ['windows-wow64'], 27),
            (['fuzz', 'windows'], True, [['fuzz'], ['windows']], [], 0),
            (['host', 'host'], True, [['host']], [], 0),
            (['windows', 'windows-file-checks'], False, [['windows-file-checks']], ['windows'], 32),
        ]
        for names, host_runs_32_bit, planned, skipped, count in cases:
            with self.subTest(names=names, host_runs_32_bit=host_runs_32_bit):
                self.assertEqual(lanes.plan(PRESETS, names, host_runs_32_bit), (planned, skipped))
                self.assertEqual(lanes.skipped_tests(PRESETS, skipped, COUNTS.get), count)

    def test_the_presets_file_gives_each_wine_preset_its_prefix(self):
        wine = {name: preset.wine for name, preset in PRESETS.items() if preset.wine}
        self.assertEqual(wine, {'windows': ('win32', None),
                                'windows-wow64': ('win64', os.path.join(ROOT, 'build', 'wineprefix64-wow64')),
                                'windows64': ('win64', None),
                                'windows64-as-users': ('win64', os.path.join(ROOT, 'build', 'wineprefix64-as-users'))})
        self.assertEqual({name: preset.build for name, preset in PRESETS.items()},
                         {'host': 'host', 'host-sanitize': 'host-sanitize', 'windows': 'windows',
                          'windows-wow64': 'windows', 'windows-file-checks': 'windows', 'windows64': 'windows64',
                          'windows64-as-users': 'windows64', 'fuzz': 'fuzz'})


class Tally(unittest.TestCase):
    def test_junit_results(self):
        def case(status, skipped=None):
            return '<testcase name="t" status="%s">%s</testcase>' % (
                status, '' if skipped is None else '<skipped message="%s"/>' % escape(skipped))
        cases = [
            ([case('run')] * 12, lanes.Tally(12, 0, 0)),
            ([case('run')] * 10 + [case('fail')] * 2, lanes.Tally(10, 2, 0)),
            # A fixture that failed, or an executable that is missing, leaves tests not run: failed.
            ([case('fail'), case('notrun', 'Fixture dependency failed'), case('notrun', 'Unable to find executable')],
             lanes.Tally(0, 3, 0)),
            ([case('run'), case('notrun', 'SKIP_RETURN_CODE=77'), case('disabled')], lanes.Tally(1, 0, 1)),
            ([], None),
            ([case('disabled')], None),
        ]
        work = tempfile.TemporaryDirectory(prefix='pelorin-junit-')
        self.addCleanup(work.cleanup)
        path = os.path.join(work.name, 'results.xml')
        for testcases, tally in cases:
            with self.subTest(testcases=testcases):
                with open(path, 'w') as f:
                    f.write('<?xml version="1.0"?><testsuite tests="%d">%s</testsuite>'
                            % (len(testcases), ''.join(testcases)))
                self.assertEqual(lanes.junit_tally(path), tally)
        for broken in ('<testsuite><testcase', None):
            with self.subTest(broken=broken):
                os.remove(path)
                if broken:
                    with open(path, 'w') as f:
                        f.write(broken)
                self.assertIsNone(lanes.junit_tally(path))


class TestCommand(unittest.TestCase):
    """lanes.py whole, in a scratch tree with the project's presets and
    stand-ins for cmake, ctest, the Wine prefix and the virtual display."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='pelorin-lanes-')
        tree = cls.work.name
        os.makedirs(os.path.join(tree, 'scripts', 'lib'))
        os.makedirs(os.path.join(tree, 'bin'))
        shutil.copy(os.path.join(ROOT, 'CMakePresets.json'), tree)
        for script in ('lanes.py', 'host.sh'):
            shutil.copy(os.path.join(ROOT, 'scripts', 'lib', script), os.path.join(tree, 'scripts', 'lib'))
        for path, text in (('bin/ctest', CTEST), ('bin/cmake', CMAKE),
                           ('scripts/lib/wine-prefix.sh', WINE_PREFIX),
                           ('scripts/virtual-display.sh', '#!/bin/sh\nexec "$@"\n')):
            with open(os.path.join(tree, path), 'w') as f:
                f.write(text)
            os.chmod(os.path.join(tree, path), stat.S_IRWXU)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def lanes(self, *names, host_runs_32_bit=True, results=None, outputs=None, statuses=None, failing_builds=(),
              failing_prefixes=(), encoding='utf-8'):
        """Runs the lanes: its exit status, its output and each preset's ctest arguments."""
        tree = self.work.name
        notes = os.path.join(tree, 'notes')
        if os.path.exists(notes):
            os.remove(notes)
        case = dict(results=results or {}, outputs=outputs or {}, encoding=encoding, statuses=statuses or {},
                    failing_builds=list(failing_builds), failing_prefixes=list(failing_prefixes), counts=COUNTS,
                    build_count=BUILD_COUNTS['windows'])
        env = {name: value for name, value in os.environ.items() if not name.startswith('PELORIN_')}
        env.update(PATH=os.path.join(tree, 'bin') + os.pathsep + os.environ['PATH'], STAND_IN_CASE=json.dumps(case),
                   STAND_IN_NOTES=notes)
        if host_runs_32_bit:
            env['PELORIN_HOST_32BIT'] = 'yes'
        else:
            env['PELORIN_NO_32BIT'] = '1'
        run = subprocess.run([sys.executable, os.path.join(tree, 'scripts', 'lib', 'lanes.py'), *names], cwd=tree,
                             env=env, capture_output=True, text=True)
        ran = {}
        self.configured = {}
        if os.path.exists(notes):
            with open(notes) as f:
                for line in f:
                    note = line.split(' ', 1)
                    if note[0] == 'configure':
                        self.configured[note[1].split()[0]] = note[1].split()[1]
                    else:
                        args = json.loads(note[1])
                        ran[args[args.index('--preset') + 1]] = args
        return run.returncode, run.stdout + run.stderr, ran

    def test_every_preset_passing_passes_and_counts_each_test(self):
        status, output, ran = self.lanes()
        self.assertEqual(status, 0, output)
        self.assertEqual(output.splitlines()[-1], 'tests: %d passed, 0 failed, 0 skipped' % PASSING)
        self.assertEqual(sorted(ran), sorted(lanes.default_presets(PRESETS)))
        # Each preset whole (nothing that picks tests, so that it runs what it
        # holds), one test a core, but the fuzzers, all side by side as their preset says.
        for preset, args in ran.items():
            junit = os.path.join(self.work.name, 'build', 'test-logs', preset + '.xml')
            self.assertEqual(args, ['--preset', preset, '--parallel', '3' if preset == 'fuzz' else
                                    str(len(os.sched_getaffinity(0))), '--no-tests=error', '--output-junit', junit])
        # Each build configured once, afresh: a setting dropped from a preset must not live on in its cache.
        self.assertEqual(self.configured, {build: '--fresh,--preset' for build in
                                           {PRESETS[preset].build for preset in ran}})

    def test_a_test_ctest_skipped_counts_as_skipped(self):
        status, output, _ = self.lanes(results={'host': ['run', 'skip']})
        self.assertEqual(status, 0, output)
        self.assertEqual(output.splitlines()[-1], 'tests: %d passed, 0 failed, 1 skipped' % (PASSING - 1))

    def test_each_failure_fails_the_command_and_says_what_happened(self):
        finding = '==12==ERROR: AddressSanitizer: heap-buffer-overflow\nmd5_fuzzer: FINDING (its input in ...)'
        cases = [
            ('a test that fails', dict(results={'windows-wow64': ['run', 'fail', 'run']}),
             ['=== windows-wow64: 2 passed, 1 failed', "=== the windows-wow64 lane failed; its log",
              'planted failure in windows-wow64']),
            ('a run with no results', dict(results={'host': 'none'}),
             ['=== host: 0 passed, 0 failed', 'host: no test results', "=== the native lane failed; its log"]),
            ('ctest failing with every result passed', dict(statuses={'windows64': 8}),
             ['=== windows64: 2 passed, 0 failed', 'windows64: ctest ended with status 8',
              "=== the windows64 lane failed; its log"]),
            ('a build that fails', dict(failing_builds=['host-sanitize']),
             ['error: a build failure planted in host-sanitize', '=== build of host-sanitize failed',
              '=== host-sanitize: 0 passed, 0 failed']),
            ("a fuzzer's finding", dict(results={'fuzz': ['run', 'fail']}, outputs={'fuzz': finding}),
             ['=== fuzz: 1 passed, 1 failed', "=== the fuzz lane failed; its log", finding,
              'tests: %d passed, 1 failed, 0 skipped; the run FAILED' % (PASSING - 1)]),
            # A Windows program prints the system's code page, not UTF-8.
            ('a failure printed in code page 936',
             dict(results={'windows': ['fail']}, encoding='gbk',
                  outputs={'windows': 'planted: \u8bfb\u53d6\u6587\u4ef6\u5931\u8d25'}),
             ['=== windows: 0 passed, 1 failed', "=== the windows lane failed; its log", 'planted: ',
              "=== end of the windows lane's log"]),
        ]
        for what, settings, said in cases:
            with self.subTest(what):
                status, output, _ = self.lanes(**settings)
                self.assertNotEqual(status, 0, output)
                for text in said:
                    self.assertIn(text, output)
                self.assertRegex(output.splitlines()[-1], r'^tests: \d+ passed, \d+ failed, 0 skipped; '
                                 r'the run FAILED$')

    def test_a_wine_prefix_that_fails_fails_its_preset_which_runs_nothing(self):
        status, output, ran = self.lanes(failing_prefixes=['wineprefix64-wow64'])
        self.assertNotEqual(status, 0, output)
        self.assertIn('wineboot: a failure planted in wineprefix64-wow64', output)
        self.assertIn('=== the win64 Wine prefix of windows-wow64 failed', output)
        self.assertNotIn('windows-wow64', ran)
        self.assertIn('windows64', ran)
        self.assertRegex(output.splitlines()[-1], r'; the run FAILED$')

    def test_without_32_bit_code_the_skipped_presets_are_counted_from_their_own_tests(self):
        status, output, _ = self.lanes(host_runs_32_bit=False)
        self.assertEqual(status, 0, output)
        self.assertIn("=== skipped: the 32-bit Pelorin.exe's 59 tests under Wine (presets windows and "
                      "windows-wow64): PELORIN_NO_32BIT=1 is set", output)
        self.assertEqual(output.splitlines()[-1], 'tests: %d passed, 0 failed, 59 skipped' % (PASSING - 2))

    def test_without_32_bit_code_a_failed_build_of_the_skipped_presets_fails(self):
        status, output, ran = self.lanes('windows-wow64', host_runs_32_bit=False, failing_builds=['windows'])
        self.assertNotEqual(status, 0, output)
        self.assertIn('=== build of windows failed', output)
        self.assertEqual(ran, {})

    def test_an_unknown_preset_fails_and_runs_nothing(self):
        status, output, ran = self.lanes('host', 'hots')
        self.assertNotEqual(status, 0, output)
        self.assertIn('lanes.py: no test preset hots; the test presets are host host-sanitize windows', output)
        self.assertEqual(ran, {})


# glibc's 32-bit loader, there once a host that runs 32-bit code has Wine's 32-bit half.
I386_LOADER = '/lib/ld-linux.so.2'


class HostProbe(unittest.TestCase):
    def probe(self, **settings):
        """Runs a copy of host.sh in a folder of its own: its answer, its reason and what it left."""
        work = tempfile.mkdtemp(prefix='pelorin-host-probe-')
        self.addCleanup(shutil.rmtree, work)
        os.makedirs(os.path.join(work, 'scripts', 'lib'))
        shutil.copy(os.path.join(ROOT, 'scripts', 'lib', 'host.sh'), os.path.join(work, 'scripts', 'lib'))
        env = {name: value for name, value in os.environ.items() if not name.startswith('PELORIN_')}
        env.update(settings)
        answer = subprocess.run(['bash', 'scripts/lib/host.sh'], cwd=work, env=env, capture_output=True, text=True)
        self.assertEqual(answer.returncode, 0, answer.stderr)
        left = sorted(os.path.relpath(os.path.join(folder, name), work)
                      for folder, folders, files in os.walk(work) for name in folders + files)
        printed = dict(line.split('=', 1) for line in answer.stdout.splitlines())
        self.assertEqual(sorted(printed), ['PELORIN_HOST_32BIT', 'PELORIN_NO_32BIT_WHY'])
        return (printed['PELORIN_HOST_32BIT'], printed['PELORIN_NO_32BIT_WHY']), left

    def test_it_answers_and_leaves_no_file_behind(self):
        for settings in ({}, {'PELORIN_NO_32BIT': '1'}):
            with self.subTest(settings=settings):
                (answer, why), left = self.probe(**settings)
                self.assertIn(answer, ('yes', 'no'))
                self.assertEqual(answer == 'no', bool(why), why)
                if settings:
                    self.assertEqual((answer, why), ('no', 'PELORIN_NO_32BIT=1 is set'))
                elif os.path.exists(I386_LOADER):
                    # The answer against another 32-bit program, where the host has one.
                    runs = subprocess.run([I386_LOADER, '--version'], capture_output=True).returncode == 0
                    self.assertEqual(answer, 'yes' if runs else 'no')
                self.assertEqual(left, ['scripts', os.path.join('scripts', 'lib'),
                                        os.path.join('scripts', 'lib', 'host.sh')])


if __name__ == '__main__':
    unittest.main(verbosity=2)
