"""Helpers for the scripts that drive the real Pelorin window from Linux: the
programs under test, the window's texts, the project's Wine environment
(PELORIN_WINEARCH picks the prefix), the window probe and X11 drops."""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
from processes import end_wine_programs, wait_for_desktop  # noqa: E402
import program_sources  # noqa: E402
WINE_RUN = os.path.join(ROOT, 'scripts', 'lib', 'wine-run.sh')
# The programs under test, as CTest gives them (tests/CMakeLists.txt).
PELORIN = os.environ.get('PELORIN_EXE', '')
PROBE = os.environ.get('PELORIN_WINDOW_PROBE', '')
# A window of Pelorin's template whose fields change late (tests/driver/stand_in_window.cpp).
STAND_IN = os.environ.get('PELORIN_STAND_IN', '')

CAPTION = program_sources.caption()


# Pelorin answers nothing while it reads a file, and a probe waits for its
# answer as long as that takes: no wait here has a patience to outlast.
def wine(*args, **kwargs):
    return subprocess.run([WINE_RUN, *args], capture_output=True, **kwargs)


def wine_env():
    """The environment with the project's Wine environment in it, as scripts/lib/wine-env.sh prints it."""
    printed = subprocess.run(['bash', os.path.join(ROOT, 'scripts', 'lib', 'wine-env.sh')], capture_output=True,
                             text=True, check=True)
    return dict(os.environ, **dict(line.split('=', 1) for line in printed.stdout.splitlines()))


def use_own_prefix(test):
    """From here on this process, the test's, runs its Windows programs in a Wine
    prefix of its own, made from the first of its architecture beside the
    lane's (scripts/lib/wine-prefix.sh): for a test that restarts or traces its
    Wine server, which leaves the server that every other test of the lane
    shares alone. The prefix goes with its server when the test ends, and the
    process's later tests run in the lane's again."""
    lane_prefix = wine_env()['WINEPREFIX']
    prefix = tempfile.mkdtemp(prefix='pelorin-own-prefix-', dir=os.path.dirname(lane_prefix))
    os.rmdir(prefix)  # wine-prefix.sh makes it
    before = os.environ.get('PELORIN_WINEPREFIX')
    test.addCleanup(lambda: os.environ.pop('PELORIN_WINEPREFIX') if before is None
                    else os.environ.update(PELORIN_WINEPREFIX=before))
    os.environ['PELORIN_WINEPREFIX'] = prefix
    test.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
    test.addCleanup(lambda: os.path.exists(prefix + '.lock') and os.remove(prefix + '.lock'))
    test.addCleanup(end_wine_programs, prefix)  # what a server killed meanwhile left
    test.addCleanup(in_wine_env, 'wineserver', '-k', capture_output=True)
    made = subprocess.run([os.path.join(ROOT, 'scripts', 'lib', 'wine-prefix.sh')], capture_output=True, text=True)
    if made.returncode != 0:
        raise RuntimeError('could not make the Wine prefix %s: %s' % (prefix, made.stderr.strip()))
    return prefix


def in_wine_env(*command, **kwargs):
    """Runs a command in the project's Wine environment."""
    return subprocess.run(command, env=wine_env(), **kwargs)


def windows_names(*paths):
    """The Windows names Wine gives the Linux paths (scripts/lib/windows-name.sh),
    from one start of winepath: a Windows program to start, seconds on a busy
    machine. A failed winepath fails the test as itself, never as an empty
    name to expect."""
    result = subprocess.run([os.path.join(ROOT, 'scripts', 'lib', 'windows-name.sh'), *paths], capture_output=True,
                            text=True)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.strip())
    return result.stdout.rstrip('\n').split('\n')  # a line per name, whatever characters it holds


def windows_path(path):
    return windows_names(path)[0]


class Window:
    """A running Pelorin (or another program with its window), read and driven
    through the window probe. Each start ends the window an earlier one left, as
    a failed case may, so that the probe never finds two."""

    running = None

    def __init__(self, *args, env=None, program=None):
        if Window.running is not None:
            Window.running.kill()
        self.probe = PROBE
        self.process = subprocess.Popen([WINE_RUN, program or PELORIN, *args], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True, env=env)
        Window.running = self
        # The probe is a second program: it starts once Pelorin has brought up Wine's desktop.
        if not wait_for_desktop(wine_env()['WINEPREFIX'], (env or os.environ)['DISPLAY'],
                                still_starting=lambda: self.process.poll() is None):
            raise RuntimeError('%s ended (exit code %s) before Wine\'s desktop came up'
                               % (program or PELORIN, self.process.returncode))

    def drop(self, *paths):
        """Drops Linux files on the window as a file manager does, once it shows;
        0 once the drop is finished."""
        return subprocess.run([sys.executable, os.path.join(HERE, 'xdnd_drop.py'), str(self.process.pid), CAPTION,
                               *paths]).returncode

    def fields(self, *action):
        """The file name and MD5 value fields, after the probe's action if one is given."""
        return self.all_fields(*action)[:2]

    def all_fields(self, *action):
        """The file name, MD5 value and reference fields."""
        # An answer that is not UTF-8 (seen once, under load) reads with U+FFFD,
        # a text to compare like any other, so that waiting for the fields asks again.
        result = self.run_probe(*action)
        if result is None:
            raise RuntimeError('Pelorin ended (exit code %s) while the probe was at %s'
                               % (self.process.returncode, ' '.join(action) or 'reading the fields'))
        if result.returncode != 0:
            raise RuntimeError('the probe failed at %s (exit code %d): %s'
                               % (' '.join(action) or 'reading the fields', result.returncode,
                                  result.stderr.decode(errors='replace').strip()))
        lines = result.stdout.decode('utf-8', errors='replace').splitlines()
        if not lines:
            raise RuntimeError('the probe printed nothing at %s' % (' '.join(action) or 'reading the fields'))
        lines += ['', '']  # --compare prints one line, its message
        return lines[0], lines[1], lines[2]

    def wait_for_fields(self, name):
        """The fields once the name field shows the name (in any case) and the
        value field a value: the probe waits, in one process."""
        return self.fields('--wait', name)

    def run_probe(self, *action):
        """The probe's run, once it has ended; None when Pelorin ended first,
        and then the probe, which would wait for its window for ever, is ended."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            probe = subprocess.Popen([WINE_RUN, self.probe, *action], stdout=out, stderr=err,
                                     stdin=subprocess.DEVNULL, start_new_session=True)
            ends = [os.pidfd_open(probe.pid), os.pidfd_open(self.process.pid)]
            try:
                ended, _, _ = select.select(ends, [], [])
            finally:
                for end in ends:
                    os.close(end)
            if ends[0] not in ended:
                self.process.wait()
                os.killpg(probe.pid, signal.SIGKILL)
                probe.wait()
                return None
            probe.wait()
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(probe.args, probe.returncode, out.read(), err.read())

    def close(self):
        """Closes the window with its close box; the exit code."""
        result = self.run_probe('--close')
        if result is not None and result.returncode != 0:
            raise RuntimeError('Pelorin did not close: a box of its own is up (%s)'
                               % result.stderr.decode(errors='replace').strip())
        return self.process.wait()

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()


class WindowTestCase(unittest.TestCase):
    """A test that starts Pelorin; its last window ends with the test."""

    window = None

    def start(self, *args, env=None, program=None):
        self.window = Window(*args, env=env, program=program)
        self.addCleanup(self.window.kill)
        return self.window
