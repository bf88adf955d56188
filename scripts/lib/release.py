#!/usr/bin/python3
"""Writes the archive users download, Pelorin-VERSION.zip, and its SHA-256
beside it, then prints the archive's path. VERSION is the 32-bit executable's
file version. The archive holds the 32-bit Pelorin.exe at its top, the 64-bit
one in x64, the digests of both as sha256sum -c and md5sum -c read them, and
the user's page (docs/README.zh-CN.txt) as README.txt.

The same inputs give the same bytes in any folder, at any time, under any
umask and time zone: the entries go in a fixed order, with a fixed time stamp
and MS-DOS attributes, compressed at a fixed level. Their names are ASCII,
which every Windows' own unzip reads alike.

usage: release.py PELORIN.EXE(32-bit) PELORIN.EXE(64-bit) FOLDER
"""
import hashlib
import os
import sys
import zipfile

import pefile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
PAGE = os.path.join(ROOT, 'docs', 'README.zh-CN.txt')
# The earliest time a zip entry can hold; no clock of the machine that makes it.
STAMP = (1980, 1, 1, 0, 0, 0)
FILE_ATTRIBUTE_ARCHIVE = 0x20


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def file_version(exe):
    info = pefile.PE(exe, fast_load=False).VS_FIXEDFILEINFO[0]
    return '%d.%d.%d.%d' % (info.FileVersionMS >> 16, info.FileVersionMS & 0xffff,
                            info.FileVersionLS >> 16, info.FileVersionLS & 0xffff)


def digest_lines(algorithm, exes):
    """The lines sha256sum or md5sum write, ended as Notepad reads them (both tools read CRLF)."""
    return ''.join('%s  %s\r\n' % (hashlib.new(algorithm, data).hexdigest(), name)
                   for name, data in exes).encode('ascii')


def entries(exe32, exe64):
    exes = [('Pelorin.exe', read(exe32)), ('x64/Pelorin.exe', read(exe64))]
    return [
        ('README.txt', read(PAGE)),
        exes[0],
        ('MD5SUMS.txt', digest_lines('md5', exes)),
        ('SHA256SUMS.txt', digest_lines('sha256', exes)),
        exes[1],
    ]


def write_archive(path, items):
    partial = path + '.partial'
    with zipfile.ZipFile(partial, 'w') as archive:
        for name, data in items:
            info = zipfile.ZipInfo(name, date_time=STAMP)
            info.create_system = 0  # MS-DOS: no Unix owner or mode of this machine's
            info.external_attr = FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    os.replace(partial, path)


def main(exe32, exe64, folder):
    os.makedirs(folder, exist_ok=True)
    name = 'Pelorin-%s.zip' % file_version(exe32)
    path = os.path.join(folder, name)
    write_archive(path, entries(exe32, exe64))
    with open(path + '.sha256', 'w') as f:
        f.write('%s  %s\n' % (hashlib.sha256(read(path)).hexdigest(), name))
    print(path)


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__.rsplit('\n\n', 1)[1])
    main(*sys.argv[1:])
