#!/usr/bin/env bash
# Checks that built programs carry the hardening the build asks for: full RELRO (relocations
# resolved at start and then read-only: -z relro -z now) and a stack protector (the compiler's calls
# to __stack_chk_fail). Fails naming what a program lacks.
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
    headers=$(readelf --wide --program-headers "$program")
    dynamic=$(readelf --wide --dynamic "$program")
    symbols=$(readelf --wide --dyn-syms "$program")
    missing=()
    grep -q 'GNU_RELRO' <<<"$headers" || missing+=("RELRO (-z relro)")
    grep -Eq '\(BIND_NOW\)|\(FLAGS\)[[:space:]].*BIND_NOW|\(FLAGS_1\)[[:space:]].*[[:space:]]NOW' <<<"$dynamic" ||
        missing+=("immediate binding (-z now)")
    grep -q '__stack_chk_fail' <<<"$symbols" || missing+=("stack protector (no __stack_chk_fail)")
    if ((${#missing[@]})); then
        printf 'hardening: %s lacks:' "$program" >&2
        printf ' %s;' "${missing[@]}" >&2
        echo >&2
        failed=1
    else
        echo "hardening: $program: full RELRO, stack protector"
    fi
done
exit "$failed"
