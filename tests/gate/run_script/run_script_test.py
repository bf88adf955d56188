#!/usr/bin/python3
"""The README's command to run Pelorin, on the road of this build: in the
32-bit build, on a host that runs 32-bit code, it runs the 32-bit Pelorin.exe;
in the 64-bit build, with PELORIN_NO_32BIT=1, the 64-bit one, as on a host
that runs no 32-bit code. Started from any folder, where a relative name means
a file of that folder, it builds the program; with no display it runs it on a
virtual one of its own and prints the digest the window shows once it shows,
however long the read takes: meanwhile, on a terminal, how far it is (a read
held still half-way, on the flaky file system); with a display it opens the
window there, showing the digest. Wine's loader is stood in for by one that
starts the real one, refuses every 32-bit program on the 64-bit road, as a
host without 32-bit code does, and fails where a case asks: then the script
ends with its own message and a non-zero exit, and leaves no Pelorin running.
"""
import hashlib
import os
import pty
import re
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'scripts', 'lib'))
sys.path.insert(0, os.path.join(ROOT, 'tests'))
import flaky_fs  # noqa: E402
from processes import end_wine_programs, environment, processes  # noqa: E402

BUILD = os.environ['PELORIN_BUILD_FOLDER']
BITS = int(os.environ['PELORIN_BUILD_BITS'])
EXE = os.path.join(BUILD, 'Pelorin.exe')
LIB = os.path.join(ROOT, 'scripts', 'lib')
SAMPLE_MD5 = '9e107d9d372bb6826bd81d3542a419d6'

# Stands in for Wine's loader (STAND_IN_LOADER), which it starts for everything else.
STAND_IN = r'''#!/usr/bin/python3
import os, struct, subprocess, sys
args = sys.argv[1:]
for arg in args if os.environ.get('STAND_IN_NO_32BIT') else []:
    if arg.lower().endswith('.exe') and os.path.isfile(arg):
        with open(arg, 'rb') as f:
            head = f.read(4096)
        if struct.unpack_from('<H', head, struct.unpack_from('<I', head, 0x3c)[0] + 4)[0] == 0x14c:
            sys.exit('%s: Exec format error (a 32-bit program, on a host without 32-bit code)' % arg)
if args[:1] == ['winepath.exe'] and os.environ.get('STAND_IN_WINEPATH_FAILS'):
    sys.exit('winepath.exe: failed, as the test asks')
status = subprocess.call([os.environ['STAND_IN_LOADER'], *args])
if args and args[0].endswith('Pelorin.exe') and os.environ.get('STAND_IN_PELORIN_EXIT'):
    status = int(os.environ['STAND_IN_PELORIN_EXIT'])
sys.exit(status)
'''


def pelorin_processes(exe, prefix):
    """The processes of the Wine prefix that run this build's Pelorin.exe, by its
    Linux or its Windows name: not those of other tests, nor a program that
    only names the file."""
    names = (exe, 'Z:' + exe.replace('/', '\\'))
    return [' '.join(process.command) for process in processes()
            if process.command and process.command[0].strip() in names
            and environment(process.pid).get('WINEPREFIX') == prefix]


def host_runs_32_bit_code():
    return subprocess.run(['bash', os.path.join(LIB, 'host.sh')], env=dict(os.environ, PELORIN_NO_32BIT=''),
                          stdout=subprocess.PIPE, text=True, check=True).stdout.startswith('PELORIN_HOST_32BIT=yes')


class RunScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if BITS == 32 and not host_runs_32_bit_code():
            raise unittest.SkipTest('the 32-bit road needs a host that runs 32-bit code')
        # In the build's folder, where the prefix made from the first one can share its files.
        cls.work = tempfile.TemporaryDirectory(prefix='pelorin-run-script-', dir=os.path.join(ROOT, 'build'))
        cls.loader = os.path.join(cls.work.name, 'wine-loader')
        with open(cls.loader, 'w') as f:
            f.write(STAND_IN)
        os.chmod(cls.loader, stat.S_IRWXU)
        # A Wine prefix of its own, and so a Wine server and a desktop of its own:
        # with the prefix of the tests beside it, Pelorin's window would open on
        # the desktop another test left up on another display.
        cls.prefix = os.path.join(cls.work.name, 'wineprefix')
        # The road's own settings: the 32-bit one is the default of a host that runs 32-bit code.
        if BITS == 64:
            cls.road = dict(PELORIN_NO_32BIT='1', STAND_IN_NO_32BIT='1', STAND_IN_LOADER='/usr/lib/wine/wine64')
        else:
            cls.road = dict(STAND_IN_LOADER='wine')
        cls.env = dict(os.environ, PELORIN_WINE=cls.loader, PELORIN_WINEPREFIX=cls.prefix, **cls.road)
        for variable in ('PELORIN_WINEARCH', 'PELORIN_HOST_32BIT', 'PELORIN_NO_32BIT_WHY', 'PELORIN_NO_32BIT'):
            if variable not in cls.road:
                cls.env.pop(variable, None)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(['wineserver', '-k'], env=dict(os.environ, WINEPREFIX=cls.prefix), stderr=subprocess.DEVNULL)
        cls.work.cleanup()

    def start_script(self, name, stderr=subprocess.PIPE, folder=ROOT, display=False, **settings):
        env = dict(self.env, **settings)
        # Without a display it makes a virtual one of its own, as for a user.
        if not display:
            env.pop('DISPLAY', None)
        # Started by its name relative to the folder, as a user in it types it.
        script = os.path.relpath(os.path.join(ROOT, 'scripts', 'run.sh'), folder)
        return subprocess.Popen([script if '/' in script else './' + script, name], cwd=folder, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr, text=True)

    def assertNoPelorinLeft(self):
        self.assertEqual(pelorin_processes(EXE, self.prefix), [], 'a Pelorin left running')

    def run_script(self, name='docs/sample.txt', folder=ROOT, **settings):
        run = self.start_script(name, folder=folder, **settings)
        out, err = run.communicate()
        self.assertNoPelorinLeft()
        return subprocess.CompletedProcess(run.args, run.returncode, out, err)

    def test_it_runs_the_program_of_its_road(self):
        run = self.run_script()
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual(lines[0], 'running the 64-bit %s: PELORIN_NO_32BIT=1 is set' % EXE if BITS == 64
                         else 'running the 32-bit %s' % EXE)
        self.assertIn('file name:  Z:%s' % os.path.join(ROOT, 'docs', 'sample.txt').replace('/', '\\'), lines)
        self.assertIn('MD5:        ' + SAMPLE_MD5, lines)

    def test_with_a_display_the_window_opens_there(self):
        run = self.start_script('sample.txt', folder=os.path.join(ROOT, 'docs'), display=True)
        shown = subprocess.run([sys.executable, os.path.join(LIB, 'await-window.py'), str(run.pid)], env=self.env)
        probe = [os.path.join(LIB, 'wine-run.sh'), os.path.join(BUILD, 'tests', 'pelorin_window_probe.exe')]
        # The probe waits for a window as long as it takes: it runs only once one shows.
        if shown.returncode == 0:
            fields = subprocess.run(probe, env=self.env, stdout=subprocess.PIPE, text=True)
            closed = subprocess.run(probe + ['--close'], env=self.env, stdout=subprocess.DEVNULL)
        if shown.returncode != 0 or closed.returncode != 0:  # a box of its own keeps it there
            end_wine_programs(self.prefix)
        out, err = run.communicate()
        self.assertNoPelorinLeft()
        self.assertEqual(shown.returncode, 0, "Pelorin's window never showed: %s" % err)
        self.assertEqual(fields.stdout.splitlines()[:2],
                         ['Z:' + os.path.join(ROOT, 'docs', 'sample.txt').replace('/', '\\'), SAMPLE_MD5])
        self.assertEqual(run.returncode, 1, 'Pelorin, closed, ends with exit code 1: %s' % err)

    def test_a_relative_name_means_the_folder_it_is_started_in(self):
        run = self.run_script('sample.txt', folder=os.path.join(ROOT, 'docs'))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn('MD5:        ' + SAMPLE_MD5, run.stdout.splitlines())

    def test_a_read_held_still_shows_how_far_it_is_and_then_the_digest(self):
        folder = os.environ['PELORIN_FLAKY_FS']
        tag = 'run-script-%d' % os.getpid()
        held = os.path.join(folder, 'hold-%d-%s.bin' % (flaky_fs.SIZE // 2, tag))
        terminal, its_end = pty.openpty()
        run = self.start_script(held, stderr=its_end)
        os.close(its_end)
        seen, lines = '', []
        # Until a line shows the read where it is held, or the script is done with the terminal.
        while not any(float(line.group(1)) >= 0.5 for line in lines):
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # EIO: no process has the terminal open any more
                chunk = b''
            if not chunk:
                break
            seen += chunk.decode(errors='replace')
            lines = list(re.finditer(r'reading .*?: ([0-9.]+) of ', seen))
        with open(os.path.join(flaky_fs.release_folder(folder), tag), 'w'):
            pass
        out, _ = run.communicate()
        os.close(terminal)
        self.assertIn('\rreading %s: 0.5 of 1.0 MiB (50 %%)' % held, seen)
        self.assertEqual(run.returncode, 0, seen)
        self.assertIn('MD5:        %s' % hashlib.md5(flaky_fs.pattern(0, flaky_fs.SIZE)).hexdigest(),
                      out.splitlines())
        self.assertNoPelorinLeft()

    def test_each_failure_ends_it_with_its_own_message(self):
        cases = [
            ({'STAND_IN_WINEPATH_FAILS': '1'}, "run.sh: Wine's winepath could not give the Windows name of docs/sample.txt"),
            ({'STAND_IN_PELORIN_EXIT': '7'}, 'run-and-capture.sh: Pelorin ended with exit code 7, not 1'),
        ]
        for settings, message in cases:
            with self.subTest(settings=settings):
                run = self.run_script(**settings)
                self.assertNotEqual(run.returncode, 0, run.stdout)
                self.assertIn(message, run.stderr.splitlines())
                self.assertNotIn('MD5:', run.stdout)


if __name__ == '__main__':
    unittest.main(verbosity=2)
