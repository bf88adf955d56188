#!/usr/bin/python3
"""The same sources and toolchain give the same bytes of Pelorin.exe: two copies
of the sources, in two folders of different names, are built at two different
times and compared with each other and with the executable under test. The
digests written beside each one check with md5sum -c and sha256sum -c.

usage: reproducible_build.py SOURCE-ROOT TOOLCHAIN-FILE PELORIN.EXE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = TOOLCHAIN = EXE = None
SOURCES = ['CMakeLists.txt', 'cmake', 'digest', 'checksum', 'dialog', 'resources']


def build_copy(where):
    """Builds Pelorin.exe from a copy of the sources in `where`; its path."""
    source = os.path.join(where, 'source')
    for item in SOURCES:
        origin = os.path.join(ROOT, item)
        if os.path.isdir(origin):
            shutil.copytree(origin, os.path.join(source, item))
        else:
            os.makedirs(source, exist_ok=True)
            shutil.copy(origin, source)
    build = os.path.join(where, 'build')
    subprocess.run(['cmake', '-S', source, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                    '-DCMAKE_TOOLCHAIN_FILE=' + os.path.join(source, 'cmake', os.path.basename(TOOLCHAIN)),
                    '-DPELORIN_BUILD_TESTS=OFF'], check=True, capture_output=True)
    subprocess.run(['cmake', '--build', build, '--target', 'Pelorin'], check=True, capture_output=True)
    return os.path.join(build, 'Pelorin.exe')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


class Reproducible(unittest.TestCase):
    def test_two_builds_give_the_same_bytes_and_their_digests_check(self):
        with tempfile.TemporaryDirectory(prefix='pelorin-build-one-') as one, \
                tempfile.TemporaryDirectory(prefix='pelorin-build-two-other-name-') as two:
            first = build_copy(one)
            time.sleep(2)  # the header's time stamp counts seconds
            second = build_copy(two)
            self.assertEqual(read(first), read(second))
            self.assertEqual(read(first), read(EXE), 'the executable under test')
            for exe in (first, second, EXE):
                for tool, suffix in (('md5sum', '.md5'), ('sha256sum', '.sha256')):
                    with self.subTest(exe=exe, tool=tool):
                        checked = subprocess.run([tool, '-c', os.path.basename(exe) + suffix],
                                                 cwd=os.path.dirname(exe), capture_output=True, text=True)
                        self.assertEqual((checked.returncode, checked.stdout), (0, 'Pelorin.exe: OK\n'))


if __name__ == '__main__':
    ROOT, TOOLCHAIN, EXE = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
