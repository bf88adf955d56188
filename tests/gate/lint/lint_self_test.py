#!/usr/bin/python3
"""The code checks catch what they are for: in a scratch tree with the
project's scripts/lint.sh and its settings, every check passes on clean files,
and each fails on one finding planted for it, in each kind of place it covers.
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
SETTINGS = ('.gitignore', '.clang-tidy', '.clang-format', 'tests/.clang-tidy', 'dialog/.clang-tidy',
            'tests/dialog/.clang-tidy', 'tests/program/.clang-tidy', 'scripts/lint.sh', 'scripts/lib/clang-tidy.py')

SOURCE = '''#include <cstdio>

int ReadFirst(const char* name)
{
    FILE* file = std::fopen(name, "rb");
    if (!file)
        return -1;
    const int first = std::fgetc(file);
    if (std::fclose(file) != 0)
        return -1;
    return first;
}

int LastOfFour()
{
    char letters[4] = {'a', 'b', 'c', 'd'};
    letters[3] = 'x';
    return letters[0] + letters[3];
}
'''
CHECKED_FCLOSE = ('    if (std::fclose(file) != 0)\n        return -1;\n', '    std::fclose(file);\n')
HEADER = '#include <cstdio>\n\ninline ' + SOURCE.split('\n\n', 1)[1].split('\n\n')[0] + '\n'
FILES = {
    'checksum/sample.cpp': SOURCE,
    'tests/sample_support.h': HEADER,
    'tests/sample_test.cpp': '#include "sample_support.h"\n\n' + SOURCE.replace('ReadFirst', 'ReadFirstHere'),
    'tests/fuzz/sample_fuzzer.cpp': SOURCE,
    'dialog/sample.cpp': SOURCE,
    # Code for Windows alone, in a file that builds natively too.
    'checksum/sample_windows.cpp': '#if defined(_WIN32)\n' + SOURCE + '#endif\n',
    # Code for 64-bit Windows alone, which only the 64-bit build compiles.
    'checksum/sample_win64.cpp': '#if defined(_WIN64)\n' + SOURCE + '#endif\n',
    'tests/dialog/sample_test.cpp': SOURCE,
    # Scripts without an ending, told by their first line; one in a folder whose name has a dot, as .ci/run.
    '.ci/sample': '#!/bin/bash\n# Prints its argument.\nset -euo pipefail\nname=${1:-x}\necho "$name"\n',
    'scripts/sample-tool': '#!/usr/bin/python3\nimport sys\nprint(sys.argv)\n',
}
# The files each build compiles, in the builds' order: clang-tidy follows their
# compile commands, a file shared by two in the first.
BUILDS = {'build/host': ('checksum/sample.cpp', 'checksum/sample_windows.cpp', 'tests/sample_test.cpp'),
          'build/fuzz': ('checksum/sample.cpp', 'tests/fuzz/sample_fuzzer.cpp'),
          'build/bench': ('checksum/sample.cpp',)}
# The Windows builds, read with mingw-w64's compilers and targets.
WINDOWS_BUILDS = {'build/lint/windows': ('i686-w64-mingw32-g++-posix',
                                         ('checksum/sample.cpp', 'checksum/sample_windows.cpp',
                                          'checksum/sample_win64.cpp', 'dialog/sample.cpp',
                                          'tests/dialog/sample_test.cpp')),
                  'build/lint/windows64': ('x86_64-w64-mingw32-g++-posix',
                                           ('dialog/sample.cpp', 'checksum/sample_win64.cpp'))}

PLANTED = [
    ('clang-tidy --native', 'checksum/sample.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --native', 'tests/sample_test.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --native', 'tests/fuzz/sample_fuzzer.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --native', 'tests/sample_support.h', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --windows', 'dialog/sample.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --windows', 'checksum/sample_windows.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --windows', 'tests/dialog/sample_test.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('clang-tidy --windows', 'checksum/sample_win64.cpp', CHECKED_FCLOSE, 'cert-err33-c'),
    ('cppcheck', 'checksum/sample.cpp', ("letters[3] = 'x';", "letters[4] = 'x';"), 'arrayIndexOutOfBounds'),
    # A finding of style, which only --enable=style reports.
    ('cppcheck', 'checksum/sample.cpp', ("letters[3] = 'x';", "letters[3] = 'x';\n    letters[3] = 'y';"),
     'redundantAssignment'),
    ('clang-format', 'checksum/sample.cpp', ('    return first;', '    return  first ;'), 'clang-format-violations'),
    ('clang-format', 'tests/sample_support.h', ('    return first;', '    return  first ;'),
     'clang-format-violations'),
    ('shellcheck', '.ci/sample', ('echo "$name"', 'echo $name'), 'SC2086'),
    ('shellcheck', '.ci/sample', ('echo "$name"', 'echo $(pwd)'), 'SC2046'),
    ('pyflakes', 'scripts/sample-tool', ('print(sys.argv)', 'print(undefined_name)'),
     "undefined name 'undefined_name'"),
]
# Each as the lint tests run it.
CHECKS = ('clang-tidy --native', 'clang-tidy --windows', 'cppcheck', 'shellcheck', 'pyflakes', 'clang-format')


class CodeChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='pelorin-lint-')
        cls.tree = cls.work.name
        for path in SETTINGS:
            os.makedirs(os.path.dirname(os.path.join(cls.tree, path)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, path), os.path.join(cls.tree, path))
        for path, text in FILES.items():
            cls.write(path, text)
        os.chmod(os.path.join(cls.tree, '.ci', 'sample'), 0o755)
        for build, paths, compiler in [(build, paths, 'c++') for build, paths in BUILDS.items()] + \
                [(build, paths, compiler) for build, (compiler, paths) in WINDOWS_BUILDS.items()]:
            build = os.path.join(cls.tree, build)
            os.makedirs(build)
            with open(os.path.join(build, 'compile_commands.json'), 'w') as f:
                json.dump([{'directory': build, 'file': os.path.join(cls.tree, path),
                            'command': '%s -std=c++17 -Wall -Wextra -c %s' % (compiler, os.path.join(cls.tree, path))}
                           for path in paths], f)
        subprocess.run(['git', 'init', '-q'], cwd=cls.tree, check=True)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @classmethod
    def write(cls, path, text):
        os.makedirs(os.path.dirname(os.path.join(cls.tree, path)), exist_ok=True)
        with open(os.path.join(cls.tree, path), 'w') as f:
            f.write(text)

    def check(self, check):
        run = subprocess.run([os.path.join(self.tree, 'scripts', 'lint.sh'), *check.split()], cwd=self.tree,
                             capture_output=True, text=True, timeout=300)
        return run.returncode, run.stdout + run.stderr

    def test_every_check_passes_on_clean_files(self):
        for check in CHECKS:
            with self.subTest(check):
                status, output = self.check(check)
                self.assertEqual(status, 0, output)

    def test_each_check_fails_on_its_finding(self):
        for check, path, (clean, planted), finding in PLANTED:
            with self.subTest(check=check, path=path, finding=finding):
                text = FILES[path]
                self.assertIn(clean, text)
                self.write(path, text.replace(clean, planted))
                try:
                    status, output = self.check(check)
                finally:
                    self.write(path, text)
                self.assertNotEqual(status, 0, output)
                self.assertIn(finding, output)
                self.assertIn(path, output)


if __name__ == '__main__':
    unittest.main(verbosity=2)
