#!/usr/bin/env bash
# Builds the benchmarks (release) and runs them all; about a minute and a half,
# of which one real 60-second wait. Arguments go to the benchmark program, for
# example --benchmark_filter=LogLine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAMLINK_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target camlink_bench >/dev/null
exec build/bench/bench/camlink_bench "$@"
