#!/usr/bin/python3
"""A small FUSE file system of files that misbehave while they are read.

flaky.bin is 1 MiB of 0x5a bytes; any read that reaches past 600 KiB fails, with EIO.

CHANGE-OFFSET-TAG.bin, for any OFFSET and TAG (each test picks its own TAG, so
that tests running side by side do not meet), is 1 MiB of the bytes
offset % 251 that changes once the first read starting at OFFSET or later
comes, before that read is served:
  cut      cut to OFFSET / 2 bytes: that read and every later one deliver nothing;
  grow     grown to 2 MiB, with the same bytes up to 1 MiB;
  rewrite  the same size, every byte from OFFSET on flipped, a later write time.
Until then its write time stays the same. The file of a TAG is made anew
when the file system is mounted. steady.bin holds those first bytes and never
changes: the tests read what a changing file held from it.

hold-OFFSET-TAG.bin is 1 MiB of the same bytes, whose reads starting at OFFSET
or later wait until a file named TAG is in the release folder (release_folder):
a reader held still there, however busy the machine, until the test lets it go,
or until the reader is gone (its read then fails with EINTR). While one waits,
TAG.held is in that folder too.

Opens for writing succeed, and nothing is written: Wine checks a Windows
program's share modes only once the file system has let it open the file.

Each test preset mounts its own, in the folder it names in PELORIN_FLAKY_FS.

usage: flaky_fs.py mount [DIR] | unmount [DIR] | serve DIR   (PELORIN_FLAKY_FS unless DIR is given)
"""
import errno
import os
import re
import shutil
import stat
import subprocess
import sys
import time

FILE_NAME = 'flaky.bin'
STEADY = '/steady.bin'
SIZE = 1 << 20
FAILS_FROM = 600 * 1024
CHANGING = re.compile(r'^/(cut|grow|rewrite)-(\d+)-[\w.-]+\.bin$')
HOLDING = re.compile(r'^/hold-(\d+)-([\w.-]+)\.bin$')


def release_folder(folder):
    """Where a test lets the held reads of the file system on `folder` go on."""
    return folder.rstrip('/') + '-release'


SIGKILL_BIT = 1 << (9 - 1)


def gone(pid):
    """Whether the reader is gone, has ended and waits to be reaped, or has been
    killed: a process killed in the middle of a read of this file system ends
    only once the read is answered."""
    try:
        with open('/proc/%d/status' % pid) as f:
            status = dict(line.split(':', 1) for line in f if ':' in line)
    except OSError:
        return True
    pending = int(status['SigPnd'], 16) | int(status['ShdPnd'], 16)
    return status['State'].split()[0] in ('Z', 'X') or bool(pending & SIGKILL_BIT)


def pattern(offset, size):
    return bytes((offset + i) % 251 for i in range(size))


def serve(folder):
    from fusepy import FUSE, FuseOSError, Operations, fuse_get_context

    mounted = time.time()
    changed = {}  # path of a changing file: time of its change

    class Flaky(Operations):
        def getattr(self, path, fh=None):
            if path == '/':
                return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_ctime=mounted, st_mtime=mounted,
                            st_atime=mounted)
            if path == '/' + FILE_NAME:
                now = time.time()
                return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=SIZE, st_ctime=now, st_mtime=now,
                            st_atime=now)
            if HOLDING.match(path) or path == STEADY:
                return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=SIZE, st_ctime=mounted,
                            st_mtime=mounted, st_atime=mounted)
            match = CHANGING.match(path)
            if match:
                size = SIZE
                if path in changed:
                    size = {'cut': int(match.group(2)) // 2, 'grow': 2 * SIZE, 'rewrite': SIZE}[match.group(1)]
                written = changed.get(path, mounted)
                return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=size, st_ctime=written,
                            st_mtime=written, st_atime=written)
            raise FuseOSError(errno.ENOENT)

        def readdir(self, path, fh):
            return ['.', '..', FILE_NAME, STEADY[1:]]

        def open(self, path, flags):
            return 0

        def read(self, path, size, offset, fh):
            if path == '/' + FILE_NAME:
                if offset + size > FAILS_FROM:
                    raise FuseOSError(errno.EIO)
                return b'\x5a' * min(size, SIZE - offset)
            if path == STEADY:
                return pattern(offset, max(0, min(size, SIZE - offset)))
            held = HOLDING.match(path)
            if held:
                if offset >= int(held.group(1)):
                    release = os.path.join(release_folder(folder), held.group(2))
                    if not os.path.exists(release):
                        open(release + '.held', 'w').close()
                    reader = fuse_get_context()[2]
                    while not os.path.exists(release):
                        if gone(reader):
                            raise FuseOSError(errno.EINTR)
                        time.sleep(0.05)
                return pattern(offset, max(0, min(size, SIZE - offset)))
            match = CHANGING.match(path)
            if match is None:
                raise FuseOSError(errno.ENOENT)
            change, at = match.group(1), int(match.group(2))
            if offset >= at and path not in changed:
                changed[path] = time.time() + 1  # a write time unlike the first, however coarse
            end = self.getattr(path)['st_size']
            data = pattern(offset, max(0, min(size, end - offset)))
            if change == 'rewrite' and path in changed:
                data = bytes(b ^ 0xff if offset + i >= at else b for i, b in enumerate(data))
            return data

    # direct_io: every read reaches this process, none is served from the page
    # cache; no attribute is cached, so every stat asks.
    FUSE(Flaky(), folder, foreground=True, direct_io=True, attr_timeout=0, entry_timeout=0)


def alive(folder):
    return os.path.ismount(folder) and os.path.exists(os.path.join(folder, FILE_NAME))


def mount(folder):
    """Mounts it anew, in place of any file system a run left there."""
    unmount(folder)
    os.makedirs(folder, exist_ok=True)
    shutil.rmtree(release_folder(folder), ignore_errors=True)
    os.makedirs(release_folder(folder))
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), 'serve', folder], start_new_session=True,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Up once it answers; or never, once its server has ended.
    while not alive(folder):
        if server.poll() is not None:
            print('flaky_fs: the file system did not come up in %s (its server ended with %d)'
                  % (folder, server.returncode), file=sys.stderr)
            return 1
        time.sleep(0.1)
    return 0


def mounted(folder):
    """Whether a file system is mounted on the folder, served or left by a server
    that was killed: then every access fails, and os.path.ismount says no."""
    try:
        os.lstat(folder)
    except OSError as error:
        return error.errno == errno.ENOTCONN
    return os.path.ismount(folder)


def unmount(folder):
    if mounted(folder):
        subprocess.run(['fusermount3', '-u', folder], check=False)
        if mounted(folder):
            subprocess.run(['umount', '-l', folder], check=False)


if __name__ == '__main__':
    action = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.environ.get('PELORIN_FLAKY_FS')
    if not folder:
        sys.exit('flaky_fs: PELORIN_FLAKY_FS names the folder to mount it on; the test presets set it')
    sys.exit({'mount': mount, 'unmount': unmount, 'serve': serve}[action](folder) or 0)
