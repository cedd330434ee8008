#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs=$(nproc)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$jobs"
"$root/scripts/checknames.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 900)

cmake -S "$root" -B "$root/build-san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOPAL_SANITIZE=ON >/dev/null
cmake --build "$root/build-san" -j "$jobs"
(cd "$root/build-san" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    OPAL_CRASH_CUTS=400 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" --timeout 1800)
