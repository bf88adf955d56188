#!/usr/bin/python3
"""Pelorin keeps no settings and writes no files of its own, as a user would
check it: through every road to a digest, run from a folder of its own, it
leaves every file as it was, in the prefix's drive C: (the user's folders and
Temp among them), beside itself and beside the files it read, and the registry
as it began but for the records the system keeps for itself: the last folder
its file-open dialog used (ComDlg32), as it keeps for every program, and Wine's
display adapter. The Wine server, which keeps the registry and opens the files
the system's own programs ask for, is watched with strace too: it writes nothing
outside its server folder and the prefix's registry files.

It runs in a Wine prefix of its own, beside the others of its lane, whose
registry starts as Wine made it (scripts/lib/wine-prefix.sh), before any
Pelorin wrote to it, so that a value written the same each time shows too.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from window_scripting import PELORIN, Window, in_wine_env, use_own_prefix, wine, wine_env, windows_names
from processes import processes  # scripts/lib, which window_scripting puts on the path
import program_sources


WRITE_FLAGS = re.compile(r'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND')
CHANGES = re.compile(r'^\d+\s+(rename|renameat2?|unlink|unlinkat|rmdir|mkdir|mkdirat|creat|truncate|link|linkat|symlink|symlinkat)\(')
OPEN = re.compile(r'^\d+\s+(open|openat)\((?:AT_FDCWD, |\d+, )?"([^"]*)", ([^,)]*)')
CALL_PATH = re.compile(r'"([^"]*)"')
HIVES = ('system.reg', 'user.reg', 'userdef.reg')
SERVER_FILE = re.compile(r'^(lock|socket|tmpmap-[0-9a-f]+)$')
# The Wine server saves a hive through a temporary file beside it.
HIVE_FILE = re.compile(r'^(system|user|userdef)\.reg$|^reg[0-9a-f]+\.tmp$')
# Records the system keeps for itself: what its file-open dialog remembers, as
# it does for every program, the settings its shell (Wine's explorer.exe)
# writes the first times its desktop runs in a prefix, and the display adapter
# and monitor Wine's display driver describes each time its desktop starts
# (their classes, {4D36E968-…} and {4D36E96E-…}, and the monitor's device: on a
# screen of another size than the last, the monitor's properties change).
# A control set is saved by the name the Wine version writes it under: the link
# CurrentControlSet (Wine 8) or the set it links to, ControlSet001 (Wine 10).
CONTROL_SET = r'System\\\\(?:CurrentControlSet|ControlSet\d{3})\\\\'
SYSTEM_RECORDS = re.compile(r'^\[(Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\(?:ComDlg32|Advanced)'
                            r'|' + CONTROL_SET + r'Control\\\\Class\\\\\{4D36E96[8E]-E325-11CE-BFC1-08002BE10318\}'
                            r'|' + CONTROL_SET + r'Enum\\\\DISPLAY)(\\\\|\])')

def registry(prefix):
    """Each key of the prefix's saved hives and its values, time stamps aside."""
    keys = {}
    for hive in HIVES:
        key = None
        with open(os.path.join(prefix, hive), encoding='utf-8', errors='replace') as f:
            for line in f:
                line = line.rstrip('\n')
                if line.startswith('['):
                    key = (hive, re.sub(r' \d+$', '', line))
                    keys[key] = []
                elif key is not None and line and not line.startswith('#'):
                    keys[key].append(line)
    return keys


def answers(server):
    """Whether the Wine server that strace started has made its socket, in its own folder."""
    return any(process.parent == server.pid and process.name.startswith('wineserver') and process.folder and
               os.path.exists(os.path.join(process.folder, 'socket')) for process in processes())


def file_states(*folders):
    """Each file in the folders and under them, with its size and time of last
    write; a folder that is a link (Wine links the user's Documents and the like
    to the Linux home) by the files it holds itself."""
    state = {}
    for top in folders:
        for folder, subfolders, names in os.walk(top):
            for name in names + [sub for sub in subfolders if os.path.islink(os.path.join(folder, sub))]:
                path = os.path.join(folder, name)
                inside = [os.path.join(path, n) for n in os.listdir(path)] if os.path.isdir(path) else [path]
                for file in inside:
                    if os.path.isfile(file):
                        info = os.stat(file)
                        state[file] = (info.st_size, info.st_mtime_ns)
    return state


def changed_keys(before, after):
    return sorted(key for key in set(before) | set(after) if before.get(key) != after.get(key))


class NoWrites(unittest.TestCase):
    def test_every_road_writes_nothing(self):
        use_own_prefix(self)
        env = wine_env()
        prefix = os.path.realpath(env['WINEPREFIX'])
        server_folder = '/tmp/.wine-%d/' % os.getuid()
        thread_name = re.compile(r'^/proc/\d+/task/\d+/comm$')  # Wine names its threads
        update_stamp = os.path.join(prefix, '.update-timestamp')  # Wine's check of its prefix

        def is_allowed(path):
            if '/' not in path:
                # The server works in its own folder, and saves the hives from the prefix.
                return bool(SERVER_FILE.match(path) or HIVE_FILE.match(path))
            path = os.path.realpath(path)
            if os.path.dirname(path) == prefix:
                return bool(HIVE_FILE.match(os.path.basename(path))) or path == update_stamp
            return path.startswith(server_folder) or path == '/dev/null' or bool(thread_name.match(path))
        work = tempfile.mkdtemp(prefix='pelorin-nowrite-')
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        traces = os.path.join(work, 'traces')
        os.mkdir(traces)
        files = os.path.join(work, 'files')
        os.mkdir(files)
        for name, content in [('cmdline.txt', b'command line'), ('typed.txt', b'typed'),
                              ('browsed.txt', b'browsed'), ('dropped.txt', b'dropped')]:
            with open(os.path.join(files, name), 'wb') as f:
                f.write(content)
        before = sorted(os.listdir(files))
        # Their Windows names, asked before the traced server starts.
        dos = dict(zip(before, windows_names(*(os.path.join(files, name) for name in before))))
        program = os.path.join(work, 'program', 'Pelorin.exe')
        os.mkdir(os.path.dirname(program))
        shutil.copy(PELORIN, program)

        # A fresh Wine server under strace. Pelorin itself is not traced (under
        # ptrace its start can stall): it opens its files itself, and what it
        # writes shows in the files and the registry compared after.
        in_wine_env('wineserver', '-k', capture_output=True)
        in_wine_env('wineserver', '-w', capture_output=True)
        # A key of the test's own, written through the system's reg.exe, which the
        # compare must see as the one change outside the system's records.
        planted = 'HKCU\\Software\\Pelorin no-writes test'
        registry_before = registry(prefix)
        watched = (os.path.join(prefix, 'drive_c'), os.path.dirname(program), files)
        files_before = file_states(*watched)
        trace = ['strace', '-f', '-qq', '-e', 'trace=%file', '-o']
        server = subprocess.Popen([*trace, os.path.join(traces, 'server'), 'wineserver', '-f', '-p0'], env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        window = None
        try:
            # A program started before the server answers would start a server of its own, untraced.
            while not answers(server):
                self.assertIsNone(server.poll(), 'the traced Wine server ended')
                time.sleep(0.05)
            # As the run's server starts: the system's own programs come up with a first program.
            self.assertEqual(wine('winepath.exe', '-w', '/').returncode, 0)
            window = Window(dos['cmdline.txt'], program=program)
            self.assertIn('cmdline.txt', window.fields()[0])
            self.assertIn('typed.txt', window.fields('--type', dos['typed.txt'])[0])
            self.assertIn('browsed.txt', window.fields('--browse', dos['browsed.txt'])[0])
            self.assertEqual(window.drop(os.path.join(files, 'dropped.txt')), 0)
            self.assertEqual(window.all_fields('--compare', '0123')[0], program_sources.outcomes()['VALUES_DIFFER'])
            self.assertEqual(window.close(), 1)
            # A change the compare below must see: what it lets pass is only the system's records.
            self.assertEqual(wine('reg', 'add', planted, '/v', 'Mark', '/d', 'planted', '/f').returncode, 0)
        finally:
            if window is not None:
                window.kill()
            in_wine_env('wineserver', '-k', capture_output=True)
            server.wait()

        offending = []
        for log in os.listdir(traces):
            with open(os.path.join(traces, log), errors='replace') as f:
                for line in f:
                    if '= -1' in line:
                        continue  # a call that failed changed nothing
                    opened = OPEN.match(line)
                    if opened and WRITE_FLAGS.search(opened.group(3)):
                        if not is_allowed(opened.group(2)):
                            offending.append(line.strip())
                    elif CHANGES.match(line):
                        if not all(is_allowed(p) for p in CALL_PATH.findall(line)):
                            offending.append(line.strip())
        self.maxDiff = None
        self.assertEqual(offending, [])
        self.assertEqual(sorted(os.listdir(files)), before)
        files_after = file_states(*watched)
        self.assertEqual(sorted(path for path in set(files_before) | set(files_after)
                                if files_before.get(path) != files_after.get(path)), [])
        # The server saved the registry as it ended.
        changed = changed_keys(registry_before, registry(prefix))
        self.assertEqual([key for key in changed if not SYSTEM_RECORDS.match(key[1])],
                         [('user.reg', '[%s]' % planted[len('HKCU\\'):].replace('\\', '\\\\'))])


if __name__ == '__main__':
    unittest.main(verbosity=2)
