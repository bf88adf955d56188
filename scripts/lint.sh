#!/bin/bash
# The code checks, one at a time: lint.sh CHECK [HOST-BUILD-FOLDER]. Any finding fails it.
#   - clang-tidy: every source that builds natively (the host build's compile commands,
#     and the fuzzers and the engine benchmark, which that build leaves out);
#   - cppcheck: every C++ file, the Win32-only ones too (headers through their includes);
#   - shellcheck: every shell script, at -S warning, and every variable left unquoted (SC2086);
#   - pyflakes: every Python file;
#   - clang-format: every C++ file, against .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=$1
build=${2:-build/host}

# The project's files, new ones not yet added included.
project_files() {
    git ls-files --cached --others --exclude-standard -- "$@" | while read -r file; do
        [ -f "$file" ] && printf '%s\n' "$file"
    done
}
# Files named by their ending, or by their first line (#!/bin/bash, #!/usr/bin/python3).
files_of_kind() {
    local ending=$1 interpreter=$2 file
    project_files | while read -r file; do
        case ${file##*/} in
        *."$ending") printf '%s\n' "$file" ;;
        *.*) ;;
        *) head -n1 "$file" | grep -qE "^#!.*\b$interpreter([0-9.]*)?\b" && printf '%s\n' "$file" ;;
        esac
    done
}

case $check in
clang-tidy)
    [ -f "$build/compile_commands.json" ] || { echo "lint.sh: no $build/compile_commands.json" >&2; exit 1; }
    jobs=$(nproc)
    # Both groups side by side: the slowest files of each take about as long.
    python3 -c 'import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].startswith(sys.argv[2] + "/"):
        print(entry["file"])' "$build/compile_commands.json" "$root" |
        xargs -r -P "$jobs" -n 1 clang-tidy -p "$build" --quiet &
    built=$!
    # Built by the fuzz and bench presets only; their flags, with the warnings every build has.
    project_files 'tests/fuzz/*.cpp' bench/engine_bench.cpp |
        xargs -r -P "$jobs" -n 1 sh -c 'clang-tidy --quiet "$0" -- -std=c++17 -I. -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion'
    wait "$built"
    ;;
cppcheck)
    mapfile -t sources < <(project_files '*.cpp')
    cppcheck --language=c++ --std=c++17 --library=googletest --library=windows \
        --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 --quiet \
        --suppress=missingIncludeSystem -I . -I tests -I tests/dialog -j "$(nproc)" "${sources[@]}"
    ;;
shellcheck)
    mapfile -t scripts < <(files_of_kind sh '(ba)?sh')
    shellcheck -S warning "${scripts[@]}"
    shellcheck -S info --include=SC2086 "${scripts[@]}"
    ;;
pyflakes)
    files_of_kind py python | xargs -r pyflakes3
    ;;
clang-format)
    project_files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror
    ;;
*)
    echo "lint.sh: no check $check" >&2
    exit 2
    ;;
esac
