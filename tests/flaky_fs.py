#!/usr/bin/python3
"""A one-file FUSE file system whose file fails to read part-way, with EIO.

flaky.bin is 1 MiB of 0x5a bytes; any read that reaches past 600 KiB fails.
usage: flaky_fs.py mount DIR | unmount DIR | serve DIR
"""
import errno
import os
import stat
import subprocess
import sys
import time

FILE_NAME = 'flaky.bin'
SIZE = 1 << 20
FAILS_FROM = 600 * 1024


def serve(folder):
    from fusepy import FUSE, FuseOSError, Operations

    class Flaky(Operations):
        def getattr(self, path, fh=None):
            now = time.time()
            times = dict(st_ctime=now, st_mtime=now, st_atime=now)
            if path == '/':
                return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, **times)
            if path == '/' + FILE_NAME:
                return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=SIZE, **times)
            raise FuseOSError(errno.ENOENT)

        def readdir(self, path, fh):
            return ['.', '..', FILE_NAME]

        def open(self, path, flags):
            return 0

        def read(self, path, size, offset, fh):
            if offset + size > FAILS_FROM:
                raise FuseOSError(errno.EIO)
            return b'\x5a' * min(size, SIZE - offset)

    # direct_io: every read reaches this process, none is served from the page cache.
    FUSE(Flaky(), folder, foreground=True, ro=True, direct_io=True)


def mount(folder):
    unmount(folder)
    os.makedirs(folder, exist_ok=True)
    subprocess.Popen([sys.executable, os.path.abspath(__file__), 'serve', folder], start_new_session=True,
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline:
        if os.path.exists(os.path.join(folder, FILE_NAME)):
            return 0
        time.sleep(0.1)
    print('flaky_fs: the file system did not come up in', folder, file=sys.stderr)
    return 1


def unmount(folder):
    if os.path.ismount(folder):
        subprocess.run(['fusermount3', '-u', folder], check=False)
        if os.path.ismount(folder):
            subprocess.run(['umount', '-l', folder], check=False)
    return 0


if __name__ == '__main__':
    action, folder = sys.argv[1], sys.argv[2]
    sys.exit({'mount': mount, 'unmount': unmount, 'serve': serve}[action](folder) or 0)
