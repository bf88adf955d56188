#!/usr/bin/python3
"""Pelorin writes nothing: through every road to a digest, the Wine server, which
opens every file a Windows program asks for, is watched with strace; it opens no
file for writing outside Wine's own prefix and server folder, and removes,
renames or creates none.

usage: no_writes_test.py PELORIN.EXE WINDOW-PROBE.EXE   (needs DISPLAY)
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from window_scripting import ROOT, WINE_RUN, drop, in_wine_env, wine_env

PELORIN = PROBE = None

WRITE_FLAGS = re.compile(r'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND')
CHANGES = re.compile(r'^\d+\s+(rename|renameat2?|unlink|unlinkat|rmdir|mkdir|mkdirat|creat|truncate|link|linkat|symlink|symlinkat)\(')
OPEN = re.compile(r'^\d+\s+(open|openat)\((?:AT_FDCWD, |\d+, )?"([^"]*)", ([^,)]*)')
CALL_PATH = re.compile(r'"([^"]*)"')


class NoWrites(unittest.TestCase):
    def test_every_road_writes_nothing(self):
        env = wine_env()
        prefix = os.path.realpath(env['WINEPREFIX'])
        server_folder = '/tmp/.wine-%d/' % os.getuid()
        allowed = (prefix + '/', server_folder, '/dev/null')
        thread_name = re.compile(r'^/proc/\d+/task/\d+/comm$')  # Wine names its threads

        def is_allowed(path):
            if not path.startswith('/'):
                return True  # the Wine server's, which works only inside its prefix and folder
            path = os.path.realpath(path)
            return path.startswith(allowed) or path in allowed or bool(thread_name.match(path))
        work = tempfile.mkdtemp(prefix='pelorin-nowrite-')
        traces = os.path.join(work, 'traces')
        os.mkdir(traces)
        files = os.path.join(work, 'files')
        os.mkdir(files)
        for name, content in [('cmdline.txt', b'command line'), ('typed.txt', b'typed'),
                              ('browsed.txt', b'browsed'), ('dropped.txt', b'dropped')]:
            with open(os.path.join(files, name), 'wb') as f:
                f.write(content)
        before = sorted(os.listdir(files))

        def dos(name):
            return 'Z:' + os.path.join(files, name).replace('/', '\\')

        # A fresh Wine server under strace. Pelorin itself is not traced: under ptrace
        # its start can stall, and its file requests reach the server anyway.
        in_wine_env('wineserver -k; wineserver -w', capture_output=True)
        trace = ['strace', '-f', '-qq', '-e', 'trace=%file', '-o']
        server = subprocess.Popen(['bash', '-c', '. "%s/scripts/wine-env.sh" && exec %s %s wineserver -f -p0'
                                   % (ROOT, ' '.join(trace), os.path.join(traces, 'server'))],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        time.sleep(1)
        pelorin = None
        try:
            pelorin = subprocess.Popen([WINE_RUN, PELORIN, dos('cmdline.txt')],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            probe = lambda *args: subprocess.run([WINE_RUN, PROBE, *args], stdin=subprocess.DEVNULL,
                                                 capture_output=True, timeout=60)
            time.sleep(3)  # let Pelorin bring up Wine's desktop before another program starts
            self.assertIn(b'cmdline.txt', probe().stdout)
            self.assertIn(b'typed.txt', probe('--type', dos('typed.txt')).stdout)
            self.assertIn(b'browsed.txt', probe('--browse', dos('browsed.txt')).stdout)
            self.assertEqual(drop(os.path.join(files, 'dropped.txt')), 0)
            self.assertTrue(probe('--compare', '0123').stdout)
            probe('--close')
            self.assertEqual(pelorin.wait(timeout=60), 1)
        finally:
            in_wine_env('wineserver -k', capture_output=True)
            for process in (pelorin, server):
                if process is not None:
                    try:
                        process.wait(timeout=30)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()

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


if __name__ == '__main__':
    PELORIN, PROBE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
