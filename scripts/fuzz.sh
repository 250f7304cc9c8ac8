#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# FUZZ_SECONDS (60 by default) from its seed corpus. A finding (a crash, a
# sanitizer report, a broken round trip) stops the script with an error; the
# input that caused it is left in build-fuzz/findings/.
#
# FUZZ_SEED and FUZZ_RUNS make a run repeatable: the same seed and number of
# inputs (FUZZ_SECONDS still caps the time) try the same inputs on every machine,
# so a run that passed here passes in CI, and a finding there can be replayed here.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
seed="${FUZZ_SEED:-0}"
runs="${FUZZ_RUNS:--1}"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DORVANTA_FUZZ=ON
mkdir -p build-fuzz/findings
for corpus in fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  fresh="build-fuzz/inputs/$name"
  mkdir -p "$fresh"
  # New inputs go to a folder of the build; the seeds in the tree stay as they are.
  log="build-fuzz/fuzz_$name.log"
  status=0
  if [ "$seed" != 0 ]; then
    # A repeatable run starts from the seeds in the tree alone.
    rm -rf "$fresh" && mkdir -p "$fresh"
  fi
  "build-fuzz/bin/fuzz_$name" -max_total_time="$seconds" -seed="$seed" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$name-" "$fresh" "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz_$name: a finding, kept in build-fuzz/findings/" >&2
    exit 1
  fi
  echo "fuzz_$name: $(grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log")"
done
