#!/usr/bin/env bash
# Runs the layer check on a small tree that breaks the rules: it must fail, saying why.
# usage: refuses.sh CHECK TABLE ROOT EXPECTED
set -uo pipefail
out=$(bash "$1" "$2" "$3")
status=$?
echo "$out"
if [[ $status -ne 1 ]]; then
    echo "the layer check gave $status for $3, not 1"
    exit 1
fi
if ! grep -qF -- "$4" <<<"$out"; then
    echo "the layer check did not say: $4"
    exit 1
fi
