#!/usr/bin/env bash
# Configures and builds into build/ (the program folder is build/bin), or into the
# folder given, with the CMake options that follow it (configured once, at the
# first build there): scripts/build.sh build-asan -DORVANTA_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift $(($# > 0 ? 1 : 0))
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# A compiler cache makes rebuilds of unchanged sources free, when one is installed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# ORVANTA_WERROR=ON (CI sets it) makes every warning an error.
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" \
  -DORVANTA_WERROR="${ORVANTA_WERROR:-OFF}" "$@"
cmake --build "$dir" --parallel "$(nproc)"
