#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for SECONDS (default 60), starting from its committed seed
# corpus. New inputs go to build-fuzz/corpus/<target>, never into the committed seeds.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# FUZZ_RUNS=N makes each target run until N inputs instead (SECONDS then bounds it);
# FUZZ_MAX_LEN=N caps the input size (default 1024).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
scripts/setup.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF -DOSTREL_BUILD_UI=OFF >/dev/null
cmake --build build-fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# The settings target writes a scratch file per input: memory-backed where there is one.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
runs=()
[ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  mkdir -p "$work" "build-fuzz/findings/$t"
  echo "== fuzz_$t for ${seconds}s"
  # -timeout: an input that takes seconds is a hang; -malloc_limit_mb: one that asks for
  # this much memory at once is a fault too. The total-memory watch (a thread of its own)
  # and the allocator purge every second are off: both make every freed page cost a
  # cross-core flush, which halves the inputs a run gets through.
  if ! "build-fuzz/fuzz/fuzz_$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=0 -purge_allocator_interval=-1 -malloc_limit_mb=2048 -max_len="${FUZZ_MAX_LEN:-1024}" -print_final_stats=1 "${runs[@]}" -artifact_prefix="build-fuzz/findings/$t/" \
      2> "build-fuzz/fuzz_$t.log"; then
    tail -n 60 "build-fuzz/fuzz_$t.log"
    failed+=("$t")
  fi
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec)" "build-fuzz/fuzz_$t.log" | sort -u || true
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/findings/)"
  exit 1
fi
echo "fuzzing: no findings"
