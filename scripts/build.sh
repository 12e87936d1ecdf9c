#!/usr/bin/env bash
# Builds libcamlink (release) into build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAMLINK_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
ls -l build/release/libcamlink.so*
