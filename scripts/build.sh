#!/usr/bin/env bash
# Configures and builds into build/; the program folder is build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# A compiler cache makes rebuilds of unchanged sources free, when one is installed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# ORVANTA_WERROR=ON (CI sets it) makes every warning an error.
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" "${launcher[@]}" \
  -DORVANTA_WERROR="${ORVANTA_WERROR:-OFF}"
cmake --build build --parallel "$(nproc)"
