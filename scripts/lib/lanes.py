#!/usr/bin/python3
"""Builds the presets and runs their tests side by side, in lanes that do not
compete: the native presets in one, but for one whose
tests run for a fixed time (the fuzzers), in a lane of its own from the start,
and each Wine preset in one of its own, with a Wine prefix, a Wine server and a
virtual display of its own. Each lane writes its output to its own log (build/test-logs/LANE.log)
and prints its summary when it ends; the whole log of a lane that failed
follows, and the last line counts CTest's tests (a fixture's set-up and
clean-up among them) passed, failed and skipped. On a host that runs no 32-bit
code (scripts/lib/host.sh) the presets that run the 32-bit program are skipped
and counted so, and the checks of its file run in their place.

Everything about the presets comes from CMakePresets.json: which there are
on this host (a preset whose condition, or its configure preset's, asks for
another host system, as Windows's own presets do, is none of them),
which build each runs, and, in its environment, the Wine prefix of a Wine
preset (PELORIN_WINEARCH, and PELORIN_WINEPREFIX where it is not that
architecture's default one). Its "vendor" entry "pelorin/lanes" says whether it
runs 32-bit code ("runs32BitCode"), which preset runs in its place on a host
that runs none ("inPlaceWithout32BitCode"; a preset named there runs only so),
which other builds its tests read ("readsBuilds"), built before they run, and
whether its tests take a fixed time, whatever the others do ("fixedTime"): such
a preset waits for none of them.

usage: lanes.py [PRESET...]   (every one when none is named; scripts/test.sh
installs what is missing first)
"""
import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
LOGS = os.path.join(ROOT, 'build', 'test-logs')
VENDOR = 'pelorin/lanes'

# One test preset as the lanes see it: the build preset it runs, its
# environment, its Wine prefix as (architecture, folder or None for the default
# one) or None for a native preset, how many of its tests it runs at once if it
# says (else one a core), and its lane settings.
Preset = collections.namedtuple('Preset', 'name build environment wine jobs runs_32_bit in_place_without_32_bit '
                                           'reads_builds fixed_time')
Tally = collections.namedtuple('Tally', 'passed failed skipped')


def holds_here(condition):
    """Whether a preset's condition holds on this host, a Linux one: only the
    host system's name is asked."""
    if condition is None:
        return True
    if condition.get('type') in ('equals', 'notEquals') and condition.get('lhs') == '${hostSystemName}':
        return (condition['rhs'] == 'Linux') == (condition['type'] == 'equals')
    raise ValueError('a preset condition lanes.py does not read: %r' % condition)


def load_presets(path=os.path.join(ROOT, 'CMakePresets.json')):
    """The test presets that are not hidden and hold on this host, in the file's order, by name."""
    with open(path) as f:
        data = json.load(f)
    configures = {preset['name']: preset for preset in data['configurePresets']}

    def configure_holds(name):
        preset = configures[name]
        parents = preset.get('inherits', [])
        return holds_here(preset.get('condition')) and \
            all(configure_holds(parent) for parent in ([parents] if isinstance(parents, str) else parents))

    tests = {preset['name']: preset for preset in data['testPresets']}
    builds = {preset['configurePreset']: preset['name'] for preset in data['buildPresets']}

    def resolved(name):
        """Its configure preset, environment and jobs, through what it inherits."""
        preset = tests[name]
        parents = preset.get('inherits', [])
        configure, environment, jobs = None, {}, None
        for parent in [parents] if isinstance(parents, str) else parents:
            parent_configure, parent_environment, parent_jobs = resolved(parent)
            configure = configure or parent_configure
            environment = dict(parent_environment, **environment)
            jobs = jobs or parent_jobs
        environment.update(preset.get('environment', {}))
        return (preset.get('configurePreset', configure), environment,
                preset.get('execution', {}).get('jobs', jobs))

    presets = {}
    for name, preset in tests.items():
        if preset.get('hidden'):
            continue
        configure, environment, jobs = resolved(name)
        if not holds_here(preset.get('condition')) or not configure_holds(configure):
            continue
        environment = {key: value.replace('${sourceDir}', ROOT).replace('${presetName}', name)
                       for key, value in environment.items() if value is not None}
        wine = None
        if 'PELORIN_WINEARCH' in environment:
            wine = (environment['PELORIN_WINEARCH'], environment.get('PELORIN_WINEPREFIX'))
        lanes = preset.get('vendor', {}).get(VENDOR, {})
        presets[name] = Preset(name, builds[configure], environment, wine, jobs, lanes.get('runs32BitCode', False),
                               lanes.get('inPlaceWithout32BitCode'), lanes.get('readsBuilds', []),
                               lanes.get('fixedTime', False))
    return presets


def default_presets(presets):
    """Those run when none is named: all but the ones that only stand in for another."""
    stand_ins = {preset.in_place_without_32_bit for preset in presets.values()}
    return [name for name in presets if name not in stand_ins]


def plan(presets, names, host_runs_32_bit):
    """The lanes, each a list of presets run one after another, and the
    presets skipped because the host runs no 32-bit code."""
    run, skipped = [], []
    for name in dict.fromkeys(names):  # each once, in the order named
        preset = presets[name]
        if preset.runs_32_bit and not host_runs_32_bit:
            skipped.append(name)
            if preset.in_place_without_32_bit:
                run.append(preset.in_place_without_32_bit)
        else:
            run.append(name)
    run = list(dict.fromkeys(run))  # a stand-in named too runs once
    native = [name for name in run if presets[name].wine is None and not presets[name].fixed_time]
    fixed = [[name] for name in run if presets[name].wine is None and presets[name].fixed_time]
    return ([native] if native else []) + fixed + [[name] for name in run if presets[name].wine], skipped


def skipped_tests(presets, skipped, count):
    """How many tests the skipped presets hold; count(PRESET) tells
    one preset's. What runs in a skipped one's place is not skipped."""
    total = 0
    for name in skipped:
        total += count(name)
        if presets[name].in_place_without_32_bit:
            total -= count(presets[name].in_place_without_32_bit)
    return total


def skip_line(skipped, count, why):
    return ("=== skipped: the 32-bit Pelorin.exe's %d tests under Wine (presets %s): %s"
            % (count, ' and '.join(skipped), why))


def junit_tally(path):
    """The Tally of a CTest run from the JUnit file it wrote; None when there is
    none or it holds no test. A test that did not run counts as failed, as CTest
    counts it, unless it asked to be skipped; a disabled one is not counted."""
    try:
        cases = xml.etree.ElementTree.parse(path).getroot().iter('testcase')
    except (OSError, xml.etree.ElementTree.ParseError):
        return None
    passed = failed = skipped = 0
    for case in cases:
        status = case.get('status')
        if status == 'run':
            passed += 1
        elif status == 'notrun' and case.find('skipped') is not None and \
                case.find('skipped').get('message', '').startswith('SKIP_'):
            skipped += 1
        elif status != 'disabled':
            failed += 1
    if passed + failed + skipped == 0:
        return None
    return Tally(passed, failed, skipped)


def closing_line(passed, failed, skipped, ok=True):
    """The last line; a run that failed says so, failed tests or not (a build, say, or a run without results)."""
    return 'tests: %d passed, %d failed, %d skipped%s' % (passed, failed, skipped, '' if ok else '; the run FAILED')


def ctest_listing(name):
    """The tests a test preset holds, as the data CTest gives of each (name, command, properties)."""
    listed = subprocess.run(['ctest', '--preset', name, '--show-only=json-v1'], cwd=ROOT, capture_output=True,
                            text=True)
    if listed.returncode != 0:
        raise RuntimeError('ctest --preset %s --show-only=json-v1 failed: %s' % (name, listed.stderr.strip()))
    return json.loads(listed.stdout)['tests']


def ctest_tests(name):
    """The names of the tests a test preset holds."""
    return [test['name'] for test in ctest_listing(name)]


def ctest_count(name):
    return len(ctest_tests(name))


def host_answer():
    """What scripts/lib/host.sh tells of this host: PELORIN_HOST_32BIT and PELORIN_NO_32BIT_WHY."""
    answer = subprocess.run(['bash', os.path.join(ROOT, 'scripts', 'lib', 'host.sh')], capture_output=True, text=True,
                            check=True)
    return dict(line.split('=', 1) for line in answer.stdout.splitlines())


def minutes(seconds):
    return '%d min %02d s' % divmod(int(seconds), 60)


class Run:
    """One run of the lanes: the builds and prefixes they share, and the counts."""

    def __init__(self, presets):
        self.presets = presets
        self.lock = threading.Lock()
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=8)
        self.builds = {}
        self.prefixes = {}
        self.passed = self.failed = self.skipped = 0
        self.ok = True

    def say(self, text):
        with self.lock:
            print(text, flush=True)

    def once(self, table, key, work):
        """The one piece of work under key, started on first asking."""
        with self.lock:
            if key not in table:
                table[key] = self.pool.submit(work)
            return table[key]

    def build(self, build):
        """Configures and builds one build preset, once for every lane that needs it.
        Configured afresh, so that a setting the preset no longer gives does not
        live on in the build folder's cache."""
        def work():
            log = os.path.join(LOGS, 'build-%s.log' % build)
            with open(log, 'w') as out:
                for step, command in (('configure', ['cmake', '--fresh', '--preset', build]),
                                      ('build', ['cmake', '--build', '--preset', build])):
                    if subprocess.run(command, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT,
                                      stdin=subprocess.DEVNULL).returncode != 0:
                        self.say('%s=== build of %s failed (%s)' % (read_log(log), build, log))
                        return False
            return True
        return self.once(self.builds, build, work).result()

    def prefix(self, preset):
        """Makes the Wine prefix of a Wine preset, once: a future of whether it is there."""
        def work():
            # In the environment its test preset gives its tests.
            made = subprocess.run([os.path.join(ROOT, 'scripts', 'lib', 'wine-prefix.sh')],
                                  env=dict(os.environ, **preset.environment), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, errors='replace')
            if made.returncode != 0:
                self.say('%s%s=== the %s Wine prefix of %s failed'
                         % (made.stdout, made.stderr, preset.wine[0], preset.name))
            return made.returncode == 0
        return self.once(self.prefixes, preset.wine, work)

    def lane(self, names):
        native = self.presets[names[0]].wine is None
        name = 'native' if native and not self.presets[names[0]].fixed_time else names[0]
        log = os.path.join(LOGS, name + '.log')
        lane_ok = True
        with open(log, 'w') as out:
            for preset in names:
                started = time.monotonic()
                tally, ok = self.test(self.presets[preset], out)
                lane_ok = lane_ok and ok
                with self.lock:
                    self.passed += tally.passed
                    self.failed += tally.failed
                    self.skipped += tally.skipped
                    self.ok = self.ok and ok
                self.say('=== %s: %d passed, %d failed, in %s%s'
                         % (preset, tally.passed, tally.failed, minutes(time.monotonic() - started),
                            '' if ok else ' (FAILED)'))
        if not lane_ok:
            self.say('=== the %s lane failed; its log (%s):\n%s=== end of the %s lane\'s log'
                     % (name, os.path.relpath(log, ROOT), read_log(log), name))

    def test(self, preset, out):
        """Runs one preset's tests into the lane's log: (Tally, ok)."""
        none = Tally(0, 0, 0)
        if not all([self.build(build) for build in [preset.build, *preset.reads_builds]]) or \
                (preset.wine and not self.prefix(preset).result()):
            return none, False
        junit = os.path.join(LOGS, preset.name + '.xml')
        if os.path.exists(junit):
            os.remove(junit)
        command = ['ctest', '--preset', preset.name, '--parallel', str(preset.jobs or len(os.sched_getaffinity(0))),
                   '--no-tests=error', '--output-junit', junit]
        # The test preset gives its tests their Wine prefix itself.
        if preset.wine:
            command = [os.path.join(ROOT, 'scripts', 'virtual-display.sh'), *command]
        status = run_into(command, os.environ, out)
        if status != 0:
            out.write('=== %s: ctest ended with status %d\n' % (preset.name, status))
        # The counts only print: the verdict is ctest's status.
        tally = junit_tally(junit)
        if tally is None:
            out.write('=== %s: no test results (%s holds none)\n' % (preset.name, os.path.relpath(junit, ROOT)))
        return tally or none, status == 0


def read_log(log):
    """A log as text, whatever it holds: a Windows program prints in the
    system's code page, which is no UTF-8; such bytes show as U+FFFD."""
    with open(log, encoding='utf-8', errors='replace') as f:
        return f.read()


def run_into(command, env, out):
    out.write('=== %s\n' % ' '.join(command))
    out.flush()
    return subprocess.run(command, cwd=ROOT, env=env, stdout=out, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL).returncode


def fresh_logs():
    """An empty LOGS for this run. mkdir, not makedirs: a folder an earlier run
    left, whose reports would count for this one, fails here."""
    os.makedirs(os.path.dirname(LOGS), exist_ok=True)
    shutil.rmtree(LOGS, ignore_errors=True)
    os.mkdir(LOGS)


def main(names):
    fresh_logs()
    presets = load_presets()
    unknown = [name for name in names if name not in presets]
    if unknown:
        print('lanes.py: no test preset %s; the test presets are %s' % (', '.join(unknown), ' '.join(presets)),
              file=sys.stderr)
        return 2
    # Whether the host runs 32-bit code, asked once for every script the lanes start.
    os.environ.update(host_answer())
    why = os.environ['PELORIN_NO_32BIT_WHY']
    lanes, skipped = plan(presets, names or default_presets(presets), os.environ['PELORIN_HOST_32BIT'] == 'yes')
    started = time.monotonic()
    run = Run(presets)
    print('=== lanes side by side: %s (their logs in %s)'
          % (' | '.join(' '.join(lane) for lane in lanes), os.path.relpath(LOGS, ROOT)), flush=True)
    # The prefixes are made while the builds run.
    for lane in lanes:
        if presets[lane[0]].wine:
            run.prefix(presets[lane[0]])
    # A lane that raises ends the command with its traceback, as the lanes end.
    lanes_pool = concurrent.futures.ThreadPoolExecutor(max_workers=len(lanes) or 1)
    running = [lanes_pool.submit(run.lane, lane) for lane in lanes]
    skipped_count = 0
    if skipped:
        # The skipped presets' tests are counted in their builds, configured as the lanes go.
        if all(run.build(build) for build in sorted({presets[name].build for name in skipped})):
            skipped_count = skipped_tests(presets, skipped, ctest_count)
        else:
            run.ok = False
        run.say(skip_line(skipped, skipped_count, why))
    for lane in running:
        lane.result()
    run.pool.shutdown()
    print('=== all lanes ended in %s' % minutes(time.monotonic() - started))
    print(closing_line(run.passed, run.failed, skipped_count + run.skipped, run.ok), flush=True)
    return 0 if run.ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
