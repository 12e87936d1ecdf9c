#!/usr/bin/env bash
# Builds camlink and runs every test: the whole suite natively with warnings as
# errors, again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# multi-threaded tests under ThreadSanitizer, and the whole suite cross-built
# for 32-bit big-endian PowerPC and run under qemu.
#
#   scripts/check.sh            every leg
#   scripts/check.sh native     one leg (native, asan, tsan, ppc)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
legs=("$@")
[ ${#legs[@]} -gt 0 ] || legs=(native asan tsan ppc)

configure_build() {  # dir, cmake options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_leg() {
  local leg=$1
  echo "=== $leg ==="
  case $leg in
    native)
      configure_build build/native
      (cd build/native && ctest -j "$jobs" --output-on-failure)
      ;;
    asan)
      configure_build build/asan -DCAMLINK_SANITIZE=address,undefined
      (cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j "$jobs" --output-on-failure)
      ;;
    tsan)
      configure_build build/tsan -DCAMLINK_SANITIZE=thread
      (cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest -j "$jobs" --output-on-failure -R 'Threads\.')
      ;;
    ppc)
      configure_build build/ppc -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake
      (cd build/ppc && ctest -j "$jobs" --output-on-failure)
      ;;
    *)
      echo "unknown leg: $leg" >&2
      exit 2
      ;;
  esac
}

for leg in "${legs[@]}"; do
  run_leg "$leg"
done
echo "=== all legs passed: ${legs[*]} ==="
