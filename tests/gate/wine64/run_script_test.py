#!/usr/bin/python3
"""The README's command to run Pelorin works on a host that runs no 32-bit
code, started from any folder, where a relative name means a file of that
folder: with PELORIN_NO_32BIT=1 it builds and runs the 64-bit Pelorin.exe, on a
virtual display of its own, and prints the digest the window shows once it
shows, however long the read takes: meanwhile, on a terminal, how far it is
(a read held still half-way, on the flaky file system). Wine's
loader is stood in for by one that refuses every 32-bit program, as such a host
does, and that fails where a case asks: then the script ends with its own
message and a non-zero exit, and leaves no Pelorin running.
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
from processes import environment, processes  # noqa: E402

# Stands in for Wine's 64-bit loader, which it starts for everything else.
STAND_IN = r'''#!/usr/bin/python3
import os, struct, subprocess, sys
args = sys.argv[1:]
for arg in args:
    if arg.lower().endswith('.exe') and os.path.isfile(arg):
        with open(arg, 'rb') as f:
            head = f.read(4096)
        if struct.unpack_from('<H', head, struct.unpack_from('<I', head, 0x3c)[0] + 4)[0] == 0x14c:
            sys.exit('%s: Exec format error (a 32-bit program, on a host without 32-bit code)' % arg)
if args[:1] == ['winepath.exe'] and os.environ.get('STAND_IN_WINEPATH_FAILS'):
    sys.exit('winepath.exe: failed, as the test asks')
status = subprocess.call(['/usr/lib/wine/wine64', *args])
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


class RunScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # In the build's folder, where the prefix made from the first one can share its files.
        cls.work = tempfile.TemporaryDirectory(prefix='pelorin-run-script-', dir=os.path.join(ROOT, 'build'))
        cls.loader = os.path.join(cls.work.name, 'wine64')
        with open(cls.loader, 'w') as f:
            f.write(STAND_IN)
        os.chmod(cls.loader, stat.S_IRWXU)
        # A Wine prefix of its own, and so a Wine server and a desktop of its own:
        # with the 64-bit prefix of the tests beside it, Pelorin's window would
        # open on the desktop another test left up on another display.
        cls.prefix = os.path.join(cls.work.name, 'wineprefix64')

    @classmethod
    def tearDownClass(cls):
        subprocess.run(['wineserver', '-k'], env=dict(os.environ, WINEPREFIX=cls.prefix), stderr=subprocess.DEVNULL)
        cls.work.cleanup()

    def start_script(self, name, stderr=subprocess.PIPE, folder=ROOT, **settings):
        env = dict(os.environ, PELORIN_NO_32BIT='1', PELORIN_WINE=self.loader, PELORIN_WINEPREFIX=self.prefix,
                   **settings)
        # It makes a virtual display of its own, as for a user.
        for variable in ('DISPLAY', 'PELORIN_WINEARCH', 'PELORIN_HOST_32BIT', 'PELORIN_NO_32BIT_WHY'):
            env.pop(variable, None)
        # Started by its name relative to the folder, as a user in it types it.
        script = os.path.relpath(os.path.join(ROOT, 'scripts', 'run.sh'), folder)
        return subprocess.Popen([script if '/' in script else './' + script, name], cwd=folder, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr, text=True)

    def assertNoPelorinLeft(self):
        self.assertEqual(pelorin_processes(os.path.join(ROOT, 'build', 'windows64', 'Pelorin.exe'), self.prefix), [],
                         'a Pelorin left running')

    def run_script(self, name='docs/sample.txt', folder=ROOT, **settings):
        run = self.start_script(name, folder=folder, **settings)
        out, err = run.communicate()
        self.assertNoPelorinLeft()
        return subprocess.CompletedProcess(run.args, run.returncode, out, err)

    def test_without_32_bit_code_it_runs_the_64_bit_program(self):
        run = self.run_script()
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertTrue(lines[0].startswith('running the 64-bit %s: PELORIN_NO_32BIT=1 is set'
                                            % os.path.join(ROOT, 'build', 'windows64', 'Pelorin.exe')), lines)
        self.assertIn('file name:  Z:%s' % os.path.join(ROOT, 'docs', 'sample.txt').replace('/', '\\'), lines)
        self.assertIn('MD5:        9e107d9d372bb6826bd81d3542a419d6', lines)

    def test_a_relative_name_means_the_folder_it_is_started_in(self):
        run = self.run_script('sample.txt', folder=os.path.join(ROOT, 'docs'))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn('MD5:        9e107d9d372bb6826bd81d3542a419d6', run.stdout.splitlines())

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
