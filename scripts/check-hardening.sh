#!/usr/bin/env bash
# Checks that built programs carry the hardening the build asks for: full RELRO (relocations
# resolved at start and then read-only: -z relro -z now), a stack protector (the compiler's calls
# to __stack_chk_fail), a position-independent executable (ELF type DYN with an interpreter, or
# the PIE flag in DT_FLAGS_1), so that the program's own code is loaded at a random address, and a
# stack that cannot be executed (a GNU_STACK header without E: without one, the kernel makes the
# stack executable). Fails naming what a program lacks.
#   scripts/check-hardening.sh PROGRAM...
set -euo pipefail

if (($# == 0)); then
    echo "usage: scripts/check-hardening.sh PROGRAM..." >&2
    exit 2
fi

failed=0
for program in "$@"; do
    if [[ ! -f "$program" ]]; then
        echo "hardening: $program: no such file" >&2
        failed=1
        continue
    fi
    # Read whole before searching: grep -q ending early would fail readelf, and the pipe with it.
    file_header=$(readelf --wide --file-header "$program")
    headers=$(readelf --wide --program-headers "$program")
    dynamic=$(readelf --wide --dynamic "$program")
    symbols=$(readelf --wide --dyn-syms "$program")
    missing=()
    grep -q 'GNU_RELRO' <<<"$headers" || missing+=("RELRO (-z relro)")
    grep -Eq '\(BIND_NOW\)|\(FLAGS\)[[:space:]].*BIND_NOW|\(FLAGS_1\)[[:space:]].*[[:space:]]NOW' <<<"$dynamic" ||
        missing+=("immediate binding (-z now)")
    grep -q '__stack_chk_fail' <<<"$symbols" || missing+=("stack protector (no __stack_chk_fail)")
    if ! grep -Eq '^[[:space:]]*Type:[[:space:]]+DYN' <<<"$file_header" ||
        ! { grep -Eq '^[[:space:]]*INTERP[[:space:]]' <<<"$headers" ||
            grep -Eq '\(FLAGS_1\)[[:space:]].*[[:space:]]PIE([[:space:]]|$)' <<<"$dynamic"; }; then
        missing+=("position-independent executable (-pie)")
    fi
    # The flags are the column before the alignment: RW, or RWE for an executable stack.
    stack_flags=$(awk '$1 == "GNU_STACK" { print $(NF - 1) }' <<<"$headers")
    if [[ -z "$stack_flags" || "$stack_flags" == *E* ]]; then
        missing+=("non-executable stack (-z noexecstack)")
    fi
    if ((${#missing[@]})); then
        printf 'hardening: %s lacks:' "$program" >&2
        printf ' %s;' "${missing[@]}" >&2
        echo >&2
        failed=1
    else
        echo "hardening: $program: full RELRO, stack protector, PIE, non-executable stack"
    fi
done
exit "$failed"
