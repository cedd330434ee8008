#!/usr/bin/env bash
# Installs what is missing, builds, and starts spinfile on its default database in the
# current directory (the directory this script is called from).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target spinfile
exec "$root/build/spinfile" "$@"
