#!/usr/bin/env bash
# Checks the names in our sources against .clang-tidy (see CONTRIBUTING.md), using the
# compile commands of the build directory given (default: build). Exits 1 on a bad name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# GCC's own warning switches are unknown to clang's front end; they do not matter here.
if ! run-clang-tidy -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
    "^$root/(platform|engine|toolkit|config|shell|catalogue|output|maintenance|configurator|spintool|programs|tools|tests|bench)/" \
    >"$out" 2>&1; then
    grep -E "error:|warning:" "$out" | sort -u
    echo "Names that break the rules of CONTRIBUTING.md (checked by .clang-tidy)."
    exit 1
fi
echo "Names: all as CONTRIBUTING.md says."
