#!/usr/bin/python3
"""What runs now, read from /proc for every script and test that looks: the
processes that have not ended, how far into a file they are, and whether
Wine's desktop is up.

Run as processes.py desktop PID, it waits until the desktop of the Wine prefix
and X display in its environment is up (exit status 0), or until the process
PID, which brings it up, has ended (1). Run as processes.py end-wine, it ends
every Wine program of the prefix in its environment that still runs; as
processes.py server, it prints the process id of that prefix's Wine server, if
one runs.
"""
import collections
import glob
import os
import re
import signal
import sys
import time

# name: the program's own name (at most 15 characters, as the kernel keeps it);
# command: its arguments; folder: its working folder, None where it cannot be read.
Process = collections.namedtuple('Process', 'pid name parent command folder')


def processes():
    """Every process that has not ended (zombies left out)."""
    found = []
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % pid) as f:
                name, rest = f.read().split('(', 1)[1].rsplit(')', 1)
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                command = [part.decode(errors='replace') for part in f.read().split(b'\0')[:-1]]
        except OSError:
            continue  # gone meanwhile
        state, parent = rest.split()[:2]
        if state == 'Z':
            continue
        try:
            folder = os.readlink('/proc/%s/cwd' % pid)
        except OSError:
            folder = None
        found.append(Process(int(pid), name, int(parent), command, folder))
    return found


def started_with(variable, value):
    """The processes whose environment holds variable=value, as (pid, the
    words of their command line): a Windows program's, which Wine writes
    where its Linux arguments were, is one string."""
    return [(process.pid, ' '.join(process.command).split()) for process in processes()
            if environment(process.pid).get(variable) == value]


def is_running(pid):
    return any(process.pid == pid for process in processes())


def read_position(path):
    """How far into the Linux file its readers are: the furthest position of any
    descriptor of it (a Windows program's and the Wine server's share one); None
    when no process has it open."""
    furthest = None
    for descriptor in glob.glob('/proc/[0-9]*/fd/*'):
        try:
            if os.readlink(descriptor) != path:
                continue
            with open(descriptor.replace('/fd/', '/fdinfo/')) as f:
                position = next(int(line.split()[1]) for line in f if line.startswith('pos:'))
        except (OSError, StopIteration):
            continue  # gone meanwhile
        furthest = position if furthest is None else max(furthest, position)
    return furthest


def environment(pid):
    """The environment the process started with; empty where it cannot be read."""
    try:
        with open('/proc/%d/environ' % pid, 'rb') as f:
            entries = f.read().decode(errors='replace').split('\0')
    except OSError:
        return {}
    return dict(entry.split('=', 1) for entry in entries if '=' in entry)


# Wine's loaders and their preloaders, which every Windows program runs in, and its server.
WINE_EXECUTABLE = re.compile(r'^wine(64)?(-preloader(\.static)?)?$|^wineserver(64)?$')


def wine_programs(prefix):
    """The processes of Wine's that run for the prefix: its server, and every
    Windows program, the system's own that the server starts among them."""
    found = []
    for process in processes():
        try:
            executable = os.path.basename(os.readlink('/proc/%d/exe' % process.pid))
        except OSError:
            continue
        if WINE_EXECUTABLE.match(executable) and environment(process.pid).get('WINEPREFIX') == prefix:
            found.append(process)
    return found


def server(prefix):
    """The prefix's Wine server; None when none runs."""
    return next((process for process in wine_programs(prefix) if process.name.startswith('wineserver')), None)


def end_wine_programs(prefix):
    """Ends them: a server that was killed leaves the system's programs it
    started waiting for ever, which wineserver -k no longer reaches."""
    for process in wine_programs(prefix):
        try:
            os.kill(process.pid, signal.SIGKILL)
        except OSError:
            pass  # gone meanwhile


def desktop_is_up(prefix, display):
    """Whether Wine's desktop runs for the prefix on the display: explorer.exe
    /desktop, which the first program of a prefix to make a window starts. Two
    programs that start at once may each try to start it, and then one of them
    may wait for a window that never comes: a program that starts while
    another is the first waits for this."""
    for process in processes():
        command = ' '.join(process.command).lower()
        if 'explorer.exe' in command and '/desktop' in command:
            started_in = environment(process.pid)
            if started_in.get('WINEPREFIX') == prefix and started_in.get('DISPLAY') == display:
                return True
    return False


def wait_for_desktop(prefix, display, still_starting):
    """Waits until the desktop is up, however long a busy machine takes, or until
    the program that brings it up has ended (still_starting says); whether it is up."""
    while still_starting():
        if desktop_is_up(prefix, display):
            return True
        time.sleep(0.05)
    return desktop_is_up(prefix, display)


if __name__ == '__main__':
    if sys.argv[1:] == ['end-wine']:
        end_wine_programs(os.environ['WINEPREFIX'])
        sys.exit(0)
    if sys.argv[1:] == ['server']:
        running = server(os.environ['WINEPREFIX'])
        if running is not None:
            print(running.pid)
        sys.exit(0)
    if len(sys.argv) != 3 or sys.argv[1] != 'desktop':
        sys.exit('usage: processes.py desktop PID | end-wine | server')
    pid = int(sys.argv[2])
    sys.exit(0 if wait_for_desktop(os.environ['WINEPREFIX'], os.environ['DISPLAY'], lambda: is_running(pid)) else 1)
