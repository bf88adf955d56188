#!/usr/bin/python3
"""Builds the presets and runs their tests side by side, in lanes that do not
compete: the native presets and the fuzzers in one, and each Wine preset in one
of its own, with a Wine prefix, a Wine server and a virtual display of its own.
Each lane writes its output to its own log (build/test-logs/LANE.log) and prints
its summary when it ends; the last line counts the test executables passed,
failed and skipped. On a host that runs no 32-bit code (scripts/host.sh) the
presets that run the 32-bit program are skipped and counted so, and the checks
of its file run in their place.

usage: lanes.py [PRESET...]   (every one when none is named; scripts/test.sh
installs what is missing first)
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import threading
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
LOGS = os.path.join(ROOT, 'build', 'test-logs')
PRESETS = ('host', 'host-sanitize', 'windows', 'windows-wow64', 'windows64', 'fuzz')
# The build each test preset runs; the fuzzers build their own (scripts/fuzz.sh).
BUILDS = {'host': 'host', 'host-sanitize': 'host-sanitize', 'windows': 'windows', 'windows-wow64': 'windows',
          'windows-file-checks': 'windows', 'windows64': 'windows64'}
# The Wine prefix of each Wine preset: its architecture and, where two presets
# would share the default prefix of theirs, a folder of its own.
PREFIXES = {'windows': ('win32', None), 'windows-wow64': ('win64', 'build/wineprefix64-wow64'),
            'windows64': ('win64', None)}
RUN_32_BIT_CODE = ('windows', 'windows-wow64')
NATIVE = ('host', 'host-sanitize', 'windows-file-checks', 'fuzz')


def plan(presets, host_runs_32_bit):
    """The lanes, each a list of presets run one after another, and the
    presets skipped because the host runs no 32-bit code."""
    presets = [preset for preset in PRESETS if preset in presets]
    skipped = []
    if not host_runs_32_bit:
        skipped = [preset for preset in presets if preset in RUN_32_BIT_CODE]
        presets = [preset for preset in presets if preset not in RUN_32_BIT_CODE]
        if 'windows' in skipped:
            presets.append('windows-file-checks')
    native = [preset for preset in NATIVE if preset in presets]
    return ([native] if native else []) + [[preset] for preset in presets if preset in PREFIXES], skipped


def skipped_tests(skipped, count):
    """How many test executables the skipped presets hold; count(PRESET) tells
    one preset's. The checks of the 32-bit file run in place of windows' own."""
    total = 0
    for preset in skipped:
        total += count(preset)
        if preset == 'windows':
            total -= count('windows-file-checks')
    return total


def skip_line(skipped, count, why):
    return ("=== skipped: the 32-bit Pelorin.exe's %d test executables under Wine (presets %s): %s"
            % (count, ' and '.join(skipped), why))


def ctest_tally(output):
    """(passed, failed) of a CTest run from its output; None when it printed no summary."""
    found = re.findall(r'(\d+) tests? failed out of (\d+)', output)
    if not found:
        return None
    failed, total = (int(n) for n in found[-1])
    return total - failed, failed


def closing_line(passed, failed, skipped):
    return 'test executables: %d passed, %d failed, %d skipped' % (passed, failed, skipped)


def ctest_count(preset):
    listed = subprocess.run(['ctest', '--preset', preset, '-N'], cwd=ROOT, capture_output=True, text=True)
    found = re.search(r'^Total Tests: (\d+)', listed.stdout, re.M)
    if listed.returncode != 0 or not found:
        raise RuntimeError('ctest --preset %s -N failed: %s' % (preset, listed.stderr.strip()))
    return int(found.group(1))


def minutes(seconds):
    return '%d min %02d s' % divmod(int(seconds), 60)


class Run:
    """One run of the lanes: the builds and prefixes they share, and the counts."""

    def __init__(self):
        self.lock = threading.Lock()
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=8)
        self.builds = {}
        self.prefixes = {}
        self.passed = self.failed = 0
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

    def build(self, preset, niceness):
        """Configures and builds one preset, once for every lane that needs it."""
        def work():
            log = os.path.join(LOGS, 'build-%s.log' % preset)
            with open(log, 'w') as out:
                for command in (['cmake', '--preset', preset], ['cmake', '--build', '--preset', preset]):
                    if subprocess.run(['nice', '-n', str(niceness), *command], cwd=ROOT, stdout=out,
                                      stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL).returncode != 0:
                        with open(log) as f:
                            self.say('%s=== build of %s failed (%s)' % (f.read(), preset, log))
                        return False
            return True
        return self.once(self.builds, preset, work).result()

    def prefix(self, preset):
        """Makes the Wine prefix of a Wine preset, once: a future of whether it is there."""
        arch, folder = PREFIXES[preset]

        def work():
            made = subprocess.run([os.path.join(ROOT, 'scripts', 'wine-prefix.sh')], env=wine_env(preset),
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True)
            if made.returncode != 0:
                self.say('%s%s=== the %s Wine prefix of %s failed' % (made.stdout, made.stderr, arch, preset))
            return made.returncode == 0
        return self.once(self.prefixes, (arch, folder), work)

    def lane(self, presets):
        name = presets[0] if len(presets) == 1 else 'native'
        log = os.path.join(LOGS, name + '.log')
        # The native lane gives way to the Wine lanes, whose window tests wait on what they see.
        niceness = 10 if name == 'native' else 0
        lane_ok = True
        with open(log, 'w') as out:
            for preset in presets:
                started = time.monotonic()
                passed, failed, ok = self.test(preset, niceness, out)
                lane_ok = lane_ok and ok
                with self.lock:
                    self.passed += passed
                    self.failed += failed
                    self.ok = self.ok and ok
                self.say('=== %s: %d passed, %d failed, in %s%s'
                         % (preset, passed, failed, minutes(time.monotonic() - started), '' if ok else ' (FAILED)'))
        if not lane_ok:
            with open(log) as f:
                self.say('=== the %s lane failed; its log (%s):\n%s=== end of the %s lane\'s log'
                         % (name, os.path.relpath(log, ROOT), f.read(), name))

    def test(self, preset, niceness, out):
        """Runs one preset's tests into the lane's log: (passed, failed, ok)."""
        if preset == 'fuzz':
            command = [os.path.join(ROOT, 'scripts', 'fuzz.sh'), os.environ.get('PELORIN_FUZZ_SECONDS', '60')]
            ok = run_into(['nice', '-n', str(niceness), *command], os.environ, out) == 0
            return (1, 0, True) if ok else (0, 1, False)
        if not self.build(BUILDS[preset], niceness) or (preset in PREFIXES and not self.prefix(preset).result()):
            return 0, 0, False
        command = ['ctest', '--preset', preset, '--parallel', str(len(os.sched_getaffinity(0)))]
        env = os.environ
        if preset in PREFIXES:
            env = wine_env(preset)
            command = [os.path.join(ROOT, 'scripts', 'virtual-display.sh'), *command]
        start = out.tell()
        status = run_into(['nice', '-n', str(niceness), *command], env, out)
        with open(out.name) as f:
            f.seek(start)
            tally = ctest_tally(f.read())
        if tally is None:
            return 0, 0, False
        return tally[0], tally[1], status == 0 and tally[1] == 0


def wine_env(preset):
    arch, folder = PREFIXES[preset]
    env = dict(os.environ, PELORIN_WINEARCH=arch)
    if folder:
        env['PELORIN_WINEPREFIX'] = os.path.join(ROOT, folder)
    return env


def run_into(command, env, out):
    out.write('=== %s\n' % ' '.join(command))
    out.flush()
    return subprocess.run(command, cwd=ROOT, env=env, stdout=out, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL).returncode


def main(presets):
    unknown = [preset for preset in presets if preset not in PRESETS]
    if unknown:
        sys.exit('lanes.py: no preset %s; the presets are %s' % (', '.join(unknown), ' '.join(PRESETS)))
    # Whether the host runs 32-bit code, asked once for every script the lanes start.
    answer = subprocess.run(['bash', '-c', '. scripts/host.sh && echo "$PELORIN_HOST_32BIT" && '
                             'echo "$PELORIN_NO_32BIT_WHY"'], cwd=ROOT, capture_output=True, text=True, check=True)
    host_runs_32_bit, why = (answer.stdout.splitlines() + [''])[:2]
    os.environ['PELORIN_HOST_32BIT'] = host_runs_32_bit
    os.environ['PELORIN_NO_32BIT_WHY'] = why
    lanes, skipped = plan(presets or PRESETS, host_runs_32_bit == 'yes')
    os.makedirs(LOGS, exist_ok=True)
    started = time.monotonic()
    run = Run()
    print('=== lanes side by side: %s (their logs in %s)'
          % (' | '.join(' '.join(lane) for lane in lanes), os.path.relpath(LOGS, ROOT)), flush=True)
    # The prefixes are made while the builds run.
    for lane in lanes:
        if lane[0] in PREFIXES:
            run.prefix(lane[0])
    threads = [threading.Thread(target=run.lane, args=(lane,)) for lane in lanes]
    for thread in threads:
        thread.start()
    skipped_count = 0
    if skipped:
        # The skipped presets' tests are counted in their build, configured as the lanes go.
        if run.build('windows', 0):
            skipped_count = skipped_tests(skipped, ctest_count)
        else:
            run.ok = False
        run.say(skip_line(skipped, skipped_count, why))
    for thread in threads:
        thread.join()
    run.pool.shutdown()
    print('=== all lanes ended in %s' % minutes(time.monotonic() - started))
    print(closing_line(run.passed, run.failed, skipped_count), flush=True)
    return 0 if run.ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
