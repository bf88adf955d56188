#!/bin/bash
# warnings_test.sh COMPILER FLAG...: with the build's compiler, its flags and its warning flags,
# a probe for each warning the flags ask for must fail to compile, and the same
# probe must compile, warning, with every flag but -Werror, which the probe
# brings none of its own; a probe without a warning must compile.
set -euo pipefail
compiler=$1
shift
flags=("$@")
without_werror=()
for flag in "${flags[@]}"; do
    [ "$flag" = -Werror ] || without_werror+=("$flag")
done
probe() {
    local code=$1
    shift
    printf 'void probe(int parameter);\nvoid probe(int parameter) { %s }\n' "$code" |
        "$compiler" "$@" -fsyntax-only -x c++ - 2>&1
}
if ! clean=$(probe '(void)parameter;' "${flags[@]}"); then
    printf '%s\nwarnings_test.sh: the probe without a warning does not compile\n' "$clean"
    exit 1
fi
# One probe a warning: -Wall, -Wextra, -Wpedantic, -Wshadow, -Wconversion, -Wsign-conversion.
probes=(
    '(void)parameter; int unused = 0;'
    ''
    '(void)parameter; int empty[0]; (void)empty;'
    'int parameter2 = parameter; { int parameter2 = 1; (void)parameter2; } (void)parameter2;'
    'double half = parameter / 2.0; int whole = half; (void)whole;'
    'unsigned count = parameter; (void)count;'
)
for code in "${probes[@]}"; do
    if warned=$(probe "$code" "${flags[@]}"); then
        printf '%s\nwarnings_test.sh: a warning did not fail the build, whose warnings are not errors (PELORIN_WARNINGS_AS_ERRORS, which the presets that test set): %s\n' "$warned" "$code"
        exit 1
    fi
    if ! only_warned=$(probe "$code" "${without_werror[@]}") || ! grep -q 'warning' <<<"$only_warned"; then
        printf '%s\nwarnings_test.sh: without -Werror the probe must compile with a warning: %s\n' "$warned$only_warned" "$code"
        exit 1
    fi
done
echo "each of the ${#probes[@]} warnings fails the build"
