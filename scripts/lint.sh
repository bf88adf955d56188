#!/bin/bash
# The code checks, one at a time: lint.sh CHECK [--native|--windows] [BUILD-FOLDER...].
# Any finding fails it.
#   - clang-tidy: every C++ source, on the compile commands of the build folders
#     given (scripts/lib/clang-tidy.py), or only as the native or the Windows builds
#     compile it; unless told, the host build, those of the fuzzers and the
#     engine benchmark, which the host build leaves out, and the two Windows
#     ones that the lint tests configure in build/lint;
#   - cppcheck: every C++ file, the Win32-only ones too (headers through their includes);
#   - shellcheck: every shell script, at -S warning, and every variable left unquoted (SC2086);
#   - pyflakes: every Python file;
#   - clang-format: every C++ file, against .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=$1
shift
kind=()
case ${1:-} in --native | --windows) kind=("$1") && shift ;; esac
builds=("$@")
[ $# -gt 0 ] || builds=(build/host build/lint/fuzz build/lint/bench build/lint/windows build/lint/windows64)

# The project's files, new ones not yet added included.
project_files() {
    git ls-files --cached --others --exclude-standard -- "$@" | while read -r file; do
        [ -f "$file" ] && printf '%s\n' "$file"
    done
}
# Files of a kind by their ending or by their first line (#!/bin/bash,
# #!/usr/bin/python3), either: a script is found by both.
files_of_kind() {
    local ending=$1 interpreter=$2 file
    project_files | while read -r file; do
        case ${file##*/} in
        *."$ending") printf '%s\n' "$file" ;;
        *) if head -n1 "$file" | grep -qaE "^#!.*\b$interpreter([0-9.]*)?\b"; then printf '%s\n' "$file"; fi ;;
        esac
    done
}

case $check in
clang-tidy)
    exec python3 scripts/lib/clang-tidy.py "${kind[@]}" "$root" "${builds[@]}"
    ;;
cppcheck)
    mapfile -t sources < <(project_files '*.cpp')
    # Since 2.11 cppcheck limits its analysis of branches unless told, and says
    # so in a message that fails the check; 2.10 (Debian 12's) has no such limit.
    exhaustive=()
    if [[ $(cppcheck --help) == *--check-level* ]]; then exhaustive=(--check-level=exhaustive); fi
    cppcheck --language=c++ --std=c++17 --library=googletest --library=windows \
        --enable=warning,style,performance,portability "${exhaustive[@]}" --inline-suppr --error-exitcode=1 --quiet \
        --suppress=missingIncludeSystem -I . -I tests -I tests/dialog -I tests/driver -j "$(nproc)" "${sources[@]}"
    ;;
shellcheck)
    mapfile -t scripts < <(files_of_kind sh '(ba)?sh')
    shellcheck -x -P SCRIPTDIR -S warning "${scripts[@]}"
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
