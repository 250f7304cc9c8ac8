#!/usr/bin/env bash
# Configures and builds into build/; the program folder is build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}"
cmake --build build --parallel "$(nproc)"
