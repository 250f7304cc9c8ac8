#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says (clang-format
# 14); prints what it would change and exits 1 when there is something.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run -Werror
