#!/usr/bin/env bash
# Runs the libFuzzer harnesses of fuzz/ for a bounded time each.
#
#   scripts/fuzz.sh SECONDS [HARNESS...]
#
# Builds build/fuzz with clang (coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer), then runs each harness (every harness when none
# is named) for SECONDS in one process, starting from the seed corpus that the
# library's writers produced and the corpus kept from earlier runs in
# build/fuzz/corpus/<harness>. A crash, a sanitizer report or a broken
# invariant fails the script; libFuzzer leaves the input as
# build/fuzz/findings/<harness>/crash-*. Total executions per harness are
# printed at the end and added to build/fuzz/executions.log. FUZZ_ARGS adds libFuzzer options (for example
# -max_len=40000).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [HARNESS...]}
shift
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCAMLINK_WERROR=ON -DCAMLINK_FUZZ=ON -DCAMLINK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}"

seeds=$build/fuzz/seeds
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || mapfile -t harnesses <"$seeds/harnesses.txt"

# Every input is written as a file: on a memory file system that costs no
# disk writeback.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

summary=()
for h in "${harnesses[@]}"; do
  binary=$build/fuzz/fuzz_$h
  [ -x "$binary" ] || { echo "no fuzz program for harness $h" >&2; exit 1; }
  corpus=$build/corpus/$h
  findings=$build/findings/$h
  mkdir -p "$corpus" "$findings"
  log=$build/findings/$h.log
  echo "=== fuzz $h: ${seconds}s ==="
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -print_final_stats=1 \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" ${FUZZ_ARGS:-} \
      "$corpus" "$seeds/$h" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz $h: FAILED (input kept in $findings/)" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  summary+=("$h ${runs:-?}")
  echo "$(date -u '+%F %T') $h ${seconds}s ${runs:-?} ${FUZZ_ARGS:-}" >>"$build/executions.log"
done
echo "=== executions per harness ==="
printf '%s\n' "${summary[@]}"
