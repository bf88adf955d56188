#!/bin/bash
# The code checks, one at a time: lint.sh CHECK [BUILD-FOLDER...]. Any finding fails it.
#   - clang-tidy: every C++ source, through run-clang-tidy on the compile
#     commands of the build folders given, each file in the first that compiles
#     it (and its Windows code in a Windows one); unless told, the host build,
#     those of the fuzzers and the engine benchmark, which the host build leaves
#     out, and the two Windows ones that the lint tests configure in build/lint;
#   - cppcheck: every C++ file, the Win32-only ones too (headers through their includes);
#   - shellcheck: every shell script, at -S warning, and every variable left unquoted (SC2086);
#   - pyflakes: every Python file;
#   - clang-format: every C++ file, against .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=$1
shift
builds=("$@")
[ $# -gt 0 ] || builds=(build/host build/fuzz build/bench build/lint/windows build/lint/windows64)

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
    # For each build, a pattern of the project's C++ files it is the first to
    # compile, and what clang-tidy needs to read them as that build's compiler
    # does: for a mingw-w64 cross build, its target and the compiler's own C++
    # library headers, which clang does not find in Debian's layout. A file
    # with code of its own for Windows (_WIN32) is read once more in the first
    # Windows build, and one with code of its own for 64-bit Windows (_WIN64)
    # once more in a 64-bit one.
    mapfile -t lines < <(python3 -c 'import json, os, re, subprocess, sys
seen = {}  # file: the kinds of build it was read in
def wanted(file, kind):
    if file not in seen:
        return True
    text = open(file).read()
    if kind != "native" and "_WIN32" in text and not seen[file] - {"native"}:
        return True
    return kind == "windows64" and "_WIN64" in text and "windows64" not in seen[file]
for build in sys.argv[2:]:
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        sys.exit("lint.sh: no %s" % path)
    entries = [entry for entry in json.load(open(path))
               if entry["file"].startswith(sys.argv[1] + "/") and entry["file"].endswith(".cpp")]
    compiler = (entries[0].get("command") or " ".join(entries[0]["arguments"])).split()[0] if entries else ""
    triple = re.match(r"(.*-w64-mingw32)-", os.path.basename(compiler))
    extra = []
    if triple:
        searched = subprocess.run([compiler, "-xc++", "-E", "-v", "-"], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, check=True).stderr.split()
        extra = ["-extra-arg=--target=" + triple.group(1)] + \
                ["-extra-arg=-isystem" + d for d in searched if "/include/c++" in d and os.path.isdir(d)]
    kind = "native" if not triple else "windows64" if triple.group(1).startswith("x86_64") else "windows"
    files = sorted({entry["file"] for entry in entries if wanted(entry["file"], kind)})
    for file in files:
        seen.setdefault(file, set()).add(kind)
    print("^(%s)$" % "|".join(map(re.escape, files)) if files else "^$")
    print(" ".join(extra))' "$root" "${builds[@]}")
    # The builds side by side, each into its own log: the slowest file of each takes about as long.
    logs=$(mktemp -d)
    trap 'rm -rf "$logs"' EXIT
    pids=()
    for i in "${!builds[@]}"; do
        read -ra extra <<<"${lines[$((2 * i + 1))]:-}"
        run-clang-tidy -quiet -j "$(nproc)" "${extra[@]}" -p "${builds[$i]}" "${lines[$((2 * i))]}" >"$logs/$i" 2>&1 &
        pids+=($!)
    done
    status=0
    for i in "${!builds[@]}"; do
        wait "${pids[$i]}" || status=1
        cat "$logs/$i"
    done
    exit $status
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
