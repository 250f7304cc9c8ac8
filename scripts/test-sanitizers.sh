#!/usr/bin/env bash
# Builds everything but the benchmarks with AddressSanitizer and
# UndefinedBehaviorSanitizer (g++) into build-asan/ and runs every test there once
# more. The first finding stops the program that made it, so its test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-asan -DORVANTA_SANITIZE=ON -DORVANTA_BENCH=OFF
# LeakSanitizer stays on: the suite shows no leak of Qt's own, so a report is ours
# (one of fontconfig's and one of libsrt's are suppressed, see scripts/lsan.supp).
export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The list of suppressions used would land on the error output that tests compare.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# tst_debian_package packs and runs the Debian package, whose programs are the
# plain build's (build/), not these.
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --exclude-regex '^tst_debian_package$'
