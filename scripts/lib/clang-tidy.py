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


def jobs(root, builds):
    """(kind of build, build, file, clang-tidy's arguments) for every reading of a file."""
    seen = {}  # file: the kinds of build it was read in
    tests = os.path.join(root, 'tests') + '/'
    for build in builds:
        path = os.path.join(build, 'compile_commands.json')
        if not os.path.isfile(path):
            sys.exit('lint.sh: no %s' % path)
        with open(path) as f:
            entries = [entry for entry in json.load(f)
                       if entry['file'].startswith(root + '/') and entry['file'].endswith('.cpp')]
        kind, arguments = build_kind_and_arguments(entries)
        for file in sorted({entry['file'] for entry in entries}):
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
            yield kind, build, file, arguments


# Headers that make a file slow to read: GoogleTest's, Google Benchmark's and Windows'.
HEAVY = re.compile(r'#include [<"](gtest/|benchmark/|windows\.h|pelorin_driver\.h)')


def cost(job):
    """What orders the files, the slowest first: how many heavy headers, then the size."""
    with open(job[2]) as f:
        text = f.read()
    return len(HEAVY.findall(text)), len(text)


def tidy(job):
    _, build, file, arguments = job
    command = ['clang-tidy', '-p', build, '--quiet', *arguments, file]
    run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    return run.returncode, ' '.join(command), run.stdout + run.stderr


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
