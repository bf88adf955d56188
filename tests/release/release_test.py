#!/usr/bin/python3
"""The archive users download, made by scripts/release.sh and read as a user
reads it, with unzip and not with the code that wrote it: every entry there
and nothing else, each Pelorin.exe the build's and checked by the digests it
carries, the page one that Notepad opens right and that holds every text the
program shows, the same bytes made anywhere, and the unpacked program working
from a folder whose name has Chinese characters and spaces.
"""
import codecs
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'program'))
from window_scripting import WindowTestCase, windows_path  # noqa: E402
from lanes import host_answer  # noqa: E402  (scripts/lib, which window_scripting puts on the path)
import program_sources  # noqa: E402

ENTRIES = ['README.txt', 'Pelorin.exe', 'MD5SUMS.txt', 'SHA256SUMS.txt', 'x64/Pelorin.exe']
BUILDS = {'Pelorin.exe': 'windows', 'x64/Pelorin.exe': 'windows64'}


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def packages_that_built(build):
    """The Debian packages, with their versions, of the compiler and the linker a build ran."""
    tools = []
    for found in glob.glob(os.path.join(ROOT, 'build', build, 'CMakeFiles', '*', 'CMakeCXXCompiler.cmake')):
        with open(found) as f:
            tools += re.findall(r'^set\(CMAKE_(?:CXX_COMPILER|LINKER) "([^"]+)"\)$', f.read(), re.M)
    packages = {run('dpkg', '-S', os.path.realpath(tool)).stdout.split(':')[0] for tool in tools}
    return sorted('%s %s' % (package, run('dpkg-query', '-W', '-f=${Version}', package).stdout)
                  for package in packages)


class Archive(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        made = run(os.path.join(ROOT, 'scripts', 'release.sh'), stdin=subprocess.DEVNULL)
        if made.returncode != 0:
            raise RuntimeError('release.sh failed (%d): %s' % (made.returncode, made.stderr))
        cls.archive = made.stdout.splitlines()[-1]
        cls.work = tempfile.TemporaryDirectory(prefix='pelorin-release-')
        cls.unpacked = os.path.join(cls.work.name, '下载的 文件 Pelorin')
        unpacked = run('unzip', '-q', cls.archive, '-d', cls.unpacked)
        if unpacked.returncode != 0:
            raise RuntimeError('unzip failed (%d): %s' % (unpacked.returncode, unpacked.stderr))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_its_name_and_entries_and_nothing_else(self):
        # The version project() gives.
        self.assertEqual(self.archive,
                         os.path.join(ROOT, 'build', 'release', 'Pelorin-%s.zip' % os.environ['PELORIN_VERSION']))
        self.assertEqual(run('unzip', '-Z1', self.archive).stdout.splitlines(), ENTRIES)
        tested = run('unzip', '-t', self.archive)
        self.assertEqual(tested.returncode, 0, tested.stdout)
        checked = run('sha256sum', '-c', os.path.basename(self.archive) + '.sha256', cwd=os.path.dirname(self.archive))
        self.assertEqual((checked.returncode, checked.stdout), (0, os.path.basename(self.archive) + ': OK\n'))

    def test_each_program_is_the_builds_and_its_digests_check(self):
        # Against the digest the build wrote of its own Pelorin.exe, not against another read of a file.
        for entry, build in BUILDS.items():
            with self.subTest(entry=entry):
                with open(os.path.join(ROOT, 'build', build, 'Pelorin.exe.sha256')) as f:
                    built = f.read().split()[0]
                self.assertEqual(hashlib.sha256(read(os.path.join(self.unpacked, entry))).hexdigest(), built)
        for tool, sums in (('sha256sum', 'SHA256SUMS.txt'), ('md5sum', 'MD5SUMS.txt')):
            with self.subTest(sums=sums):
                # Lines as Notepad reads them: each ended with CR LF (Notepad before Windows 10 1809 reads no other).
                lines = read(os.path.join(self.unpacked, sums)).split(b'\r\n')
                self.assertEqual((len(lines), lines[-1]), (3, b''))
                self.assertEqual([line for line in lines if b'\r' in line or b'\n' in line], [])
                checked = run(tool, '--strict', '-c', sums, cwd=self.unpacked)
                self.assertEqual((checked.returncode, checked.stdout), (0, 'Pelorin.exe: OK\nx64/Pelorin.exe: OK\n'))

    def test_the_page_is_a_notepad_text_with_every_text_the_program_shows(self):
        data = read(os.path.join(self.unpacked, 'README.txt'))
        page = read(os.path.join(ROOT, 'docs', 'README.zh-CN.txt'))
        self.assertEqual(data[:len(page)], page)
        # It ends by saying what made both programs: the Debian release and each compiler's and linker's package.
        made_by = data[len(page):].decode('utf-8')
        with open('/etc/os-release') as f:
            release = re.search(r'^VERSION_ID="?(\d+)', f.read(), re.M).group(1)
        self.assertIn(' Debian %s ' % release, made_by)
        built_by = packages_that_built('windows') + packages_that_built('windows64')
        self.assertEqual(len(built_by), 4, built_by)
        for package in built_by:
            self.assertIn('  %s\r\n' % package, made_by)
        self.assertTrue(data.startswith(codecs.BOM_UTF8))
        text = data[len(codecs.BOM_UTF8):].decode('utf-8')  # strict: fails on a byte that is not UTF-8
        lines = text.split('\r\n')
        self.assertEqual(lines[-1], '', 'the last line ends with CR LF')
        self.assertEqual([line for line in lines if '\r' in line or '\n' in line], [], 'a line end other than CR LF')
        # Every text the window and its boxes show.
        texts = [program_sources.caption(), *program_sources.control_texts(), *program_sources.outcomes().values()]
        self.assertGreaterEqual(len(texts), 12)  # the caption, 7 controls with a text, 4 outcomes
        self.assertEqual([shown for shown in texts if shown not in text], [], 'texts the page does not quote')

    def test_the_same_bytes_from_any_folder_time_umask_and_time_zone(self):
        for folder, umask, zone, stamp in (('one', 0o022, 'UTC', 1e9), ('二 two', 0o077, 'Asia/Shanghai', 2e9)):
            with self.subTest(folder=folder):
                where = os.path.join(self.work.name, folder)
                exes = []
                for entry, build in BUILDS.items():
                    exe = os.path.join(where, build, 'Pelorin.exe')
                    os.makedirs(os.path.dirname(exe))
                    shutil.copy(os.path.join(self.unpacked, entry), exe)
                    # With the digests the build wrote beside it, which the archive's lists are.
                    for digest in ('.md5', '.sha256'):
                        shutil.copy(os.path.join(ROOT, 'build', build, 'Pelorin.exe' + digest), exe + digest)
                    os.utime(exe, (stamp, stamp))
                    exes.append(exe)
                made = run('/usr/bin/python3', os.path.join(ROOT, 'scripts', 'lib', 'release.py'), *exes, where,
                           env=dict(os.environ, TZ=zone), preexec_fn=lambda umask=umask: os.umask(umask))
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertEqual(read(made.stdout.splitlines()[-1]), read(self.archive))

    def test_the_unpacked_program_shows_the_digest_of_a_file(self):
        program = os.path.join(self.unpacked, 'Pelorin.exe' if host_answer()['PELORIN_HOST_32BIT'] == 'yes' else 'x64/Pelorin.exe')
        sample = os.path.join(ROOT, 'docs', 'sample.txt')
        name = windows_path(sample)
        window = self.start(name, program=program)
        self.assertEqual(window.wait_for_fields(name), (name, hashlib.md5(read(sample)).hexdigest()))
        self.assertEqual(window.close(), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
