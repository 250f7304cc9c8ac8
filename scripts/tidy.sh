#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy says which checks) over every tracked C++ source,
# with the compile commands of build/ (scripts/build.sh makes them). Prints each
# finding; exits 1 when there is one. Not part of CI: it takes minutes of CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/compile_commands.json ] || scripts/build.sh
# The moc's sources are made by the build, which a clean tree has not run yet.
cmake --build build --parallel "${JOBS:-$(nproc)}"
# fuzz/ is built only in the fuzz build, so build/ has no compile command for it.
git ls-files -z '*.cpp' ':!fuzz/' |
  xargs -0 -P "${JOBS:-$(nproc)}" -n 4 clang-tidy -p build --quiet
