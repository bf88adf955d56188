#!/usr/bin/python3
"""clang-tidy on the project's C++ sources, as the compile commands of the build
folders given compile them: clang-tidy.py [--native|--windows] ROOT BUILD-FOLDER...
With --native or --windows, only the readings in builds of that kind (the others
still tell which files they read). Each file is read in the first build that
compiles it; a product file (outside tests/) with code of its own for Windows
(_WIN32) once more in the first Windows build, and one with code of its own for
64-bit Windows (_WIN64) once more in a 64-bit one.
A mingw-w64 cross build is read with its target and its compiler's own C++
library headers, which clang does not find in Debian's layout.

A test program is compiled as one file that includes its sources (CMake's
unity build): it is read so too, once, with the settings of its sources' folder.

All the files go through one pool of a worker a core, the slowest first, so
that the slowest file, not the count of files, sets the time. Any finding fails it.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys


def build_kind_and_arguments(entries):
    """native, windows or windows64, and clang-tidy's arguments for that build."""
    compiler = (entries[0].get('command') or ' '.join(entries[0]['arguments'])).split()[0] if entries else ''
    triple = re.match(r'(.*-w64-mingw32)-', os.path.basename(compiler))
    if not triple:
        return 'native', []
    searched = subprocess.run([compiler, '-xc++', '-E', '-v', '-'], stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, check=True).stderr.split()
    arguments = ['--extra-arg=--target=' + triple.group(1)] + \
        ['--extra-arg=-isystem' + folder for folder in searched if '/include/c++' in folder and os.path.isdir(folder)]
    return ('windows64' if triple.group(1).startswith('x86_64') else 'windows'), arguments


# A unity build's file: the sources it includes, each on a line of its own.
UNITY_INCLUDE = re.compile(r'^#include "(.+)"$', re.M)


def sources(file):
    """The project's C++ sources that a compile command's file stands for:
    itself, those a unity build's file includes, or none (a resource script)."""
    if file.endswith('.cpp'):
        return [file]
    if file.endswith('.rc'):
        return []
    included = []
    if '/Unity/' in file:
        with open(file) as f:
            included = UNITY_INCLUDE.findall(f.read())
    if not included:
        sys.exit('clang-tidy.py: a compile command of a file it cannot read: %s' % file)
    return included


def jobs(root, builds):
    """(kind of build, build, file, clang-tidy's arguments, the sources it stands
    for) for every reading of a file."""
    seen = {}  # source: the kinds of build it was read in
    tests = os.path.join(root, 'tests') + '/'
    for build in builds:
        path = os.path.join(build, 'compile_commands.json')
        if not os.path.isfile(path):
            sys.exit('lint.sh: no %s' % path)
        with open(path) as f:
            entries = [entry for entry in json.load(f) if entry['file'].startswith(root + '/')]
        kind, arguments = build_kind_and_arguments(entries)
        for file in sorted({entry['file'] for entry in entries}):
            members = sources(file)
            if not members:
                continue
            if members != [file]:
                # A test program: read once, in the first build that compiles it.
                if all(member in seen for member in members):
                    continue
                for member in members:
                    seen.setdefault(member, set()).add(kind)
                yield kind, build, file, arguments, members
                continue
            kinds = seen.setdefault(file, set())
            if kinds and (kind == 'native' or file.startswith(tests)):
                continue
            if kinds:
                with open(file) as f:
                    text = f.read()
                if not (('_WIN32' in text and kinds == {'native'}) or
                        (kind == 'windows64' and '_WIN64' in text and 'windows64' not in kinds)):
                    continue
            kinds.add(kind)
            yield kind, build, file, arguments, members


# Headers that make a file slow to read: GoogleTest's, Google Benchmark's and Windows'.
HEAVY = re.compile(r'#include [<"](gtest/|benchmark/|windows\.h|pelorin_driver\.h)')


def cost(job):
    """What orders the files, the slowest first: how many heavy headers, then the size."""
    heavy, size = 0, 0
    for member in job[4]:
        with open(member) as f:
            text = f.read()
        heavy, size = heavy + len(HEAVY.findall(text)), size + len(text)
    return heavy, size


def tidy(job):
    _, build, file, arguments, members = job
    if members != [file]:
        # The settings of the sources' folder, not those of the build folder that holds the file.
        settings = subprocess.run(['clang-tidy', '--dump-config', members[0], '--'], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, check=True).stdout
        # clang-tidy 14 writes the default -1 of the MaxSize options in a form it
        # cannot read back: left out, the default holds.
        settings = re.sub(r"  - key: +[\w.-]+\.MaxSize\n    value: +'-1'\n", '', settings)
        arguments = arguments + ['--config=' + settings]
    command = ['clang-tidy', '-p', build, '--quiet', *arguments, file]
    run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    shown = ' '.join(part for part in command if not part.startswith('--config='))
    if members != [file]:
        shown += '  (the sources: %s)' % ' '.join(members)
    return run.returncode, shown, run.stdout + run.stderr


def main(arguments):
    only = arguments.pop(0)[2:] if arguments[0] in ('--native', '--windows') else None
    root, builds = os.path.normpath(arguments[0]), arguments[1:]
    ordered = sorted((job for job in jobs(root, builds) if only is None or (job[0] == 'native') == (only == 'native')),
                     key=cost, reverse=True)
    status = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        for returncode, command, output in pool.map(tidy, ordered):
            if returncode != 0:
                status = 1
                print('%s\n%s' % (command, output), flush=True)
    return status


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
