#!/usr/bin/python3
"""Writes the archive users download, Pelorin-VERSION.zip, and its SHA-256
beside it, then prints the archive's path. VERSION is the 32-bit executable's
file version. The archive holds the 32-bit Pelorin.exe at its top, the 64-bit
one in x64, the digests of both as sha256sum -c and md5sum -c read them (the
ones each build wrote of the program it made, so that a program packed in the
wrong place fails them), and
the user's page (docs/README.zh-CN.txt) as README.txt, which ends with the
Debian release and the versions of the packages that made the executables: the
same sources built with the same packages give the same bytes.

The same inputs give the same bytes in any folder, at any time, under any
umask and time zone: the entries go in a fixed order, with a fixed time stamp
and MS-DOS attributes, compressed at a fixed level. Their names are ASCII,
which every Windows' own unzip reads alike.

usage: release.py PELORIN.EXE(32-bit) PELORIN.EXE(64-bit) FOLDER
"""
import hashlib
import os
import subprocess
import sys
import zipfile

import pefile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
PAGE = os.path.join(ROOT, 'docs', 'README.zh-CN.txt')
# The earliest time a zip entry can hold; no clock of the machine that makes it.
STAMP = (1980, 1, 1, 0, 0, 0)
FILE_ATTRIBUTE_ARCHIVE = 0x20
# The packages whose versions decide the executables' bytes: the compilers, the
# linkers and the Windows headers and libraries, for 32-bit and 64-bit Windows.
TOOLCHAIN = ['g++-mingw-w64-i686-posix', 'g++-mingw-w64-x86-64-posix', 'binutils-mingw-w64-i686',
             'binutils-mingw-w64-x86-64', 'mingw-w64-i686-dev', 'mingw-w64-x86-64-dev']


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def file_version(exe):
    info = pefile.PE(exe, fast_load=False).VS_FIXEDFILEINFO[0]
    return '%d.%d.%d.%d' % (info.FileVersionMS >> 16, info.FileVersionMS & 0xffff,
                            info.FileVersionLS >> 16, info.FileVersionLS & 0xffff)


def digest_lines(algorithm, exes):
    """The lines sha256sum or md5sum write, of the digests the builds wrote
    beside each program (PATH.md5, PATH.sha256), ended as Notepad reads them
    (both tools read CRLF)."""
    lines = []
    for name, path in exes:
        with open('%s.%s' % (path, algorithm)) as f:
            lines.append('%s  %s\r\n' % (f.read().split()[0], name))
    return ''.join(lines).encode('ascii')


def program(path, machine):
    """A program's bytes, once its header says it is for the machine its place in the archive is for."""
    if pefile.PE(path, fast_load=True).FILE_HEADER.Machine != machine:
        sys.exit('release.py: %s is no program for the machine 0x%x' % (path, machine))
    return read(path)


def debian_release():
    with open('/etc/os-release') as f:
        fields = dict(line.rstrip('\n').split('=', 1) for line in f if '=' in line)
    return fields['VERSION_ID'].strip('"')


def toolchain_section():
    """The page's last section: what made the executables, in CRLF lines."""
    versions = subprocess.run(['dpkg-query', '-W', '-f=${Package} ${Version}\n', *TOOLCHAIN],
                              capture_output=True, text=True, check=True).stdout
    listed = ''.join('  %s\r\n' % line for line in versions.splitlines())
    return ('\r\n由哪套工具生成\r\n--------------\r\n\r\n'
            '这两个 Pelorin.exe 是在 Debian %s 上用以下软件包生成的：\r\n%s'
            '用同一套软件包从同一份源代码生成，会得到完全相同的字节。\r\n' % (debian_release(), listed)).encode('utf-8')


def entries(exe32, exe64):
    exes = [('Pelorin.exe', exe32), ('x64/Pelorin.exe', exe64)]
    return [
        ('README.txt', read(PAGE) + toolchain_section()),
        ('Pelorin.exe', program(exe32, pefile.MACHINE_TYPE['IMAGE_FILE_MACHINE_I386'])),
        ('MD5SUMS.txt', digest_lines('md5', exes)),
        ('SHA256SUMS.txt', digest_lines('sha256', exes)),
        ('x64/Pelorin.exe', program(exe64, pefile.MACHINE_TYPE['IMAGE_FILE_MACHINE_AMD64'])),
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
