#!/usr/bin/env bash
# Builds camlink and runs every test: the whole suite natively with warnings as
# errors, optimised as shipped and unoptimised (Debug, the first build a
# maintainer makes), static analysis, the suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer and under ThreadSanitizer, and the whole
# suite cross-built for 32-bit big-endian PowerPC and run under qemu, and the
# two cameras as two programs across a network link.
#
#   scripts/check.sh              every leg
#   scripts/check.sh native abi   the legs named (native, lint, asan, tsan, ppc,
#                                 fuzz, package, hostsdk, twohost, abi, docs)
#
# Run as root it first installs the packages it lacks (scripts/packages.txt);
# otherwise it says what to install. A leg that fails does not stop the
# others; the run ends with a table of each leg's result and seconds, and
# exits with status 1 when any leg failed.
#
# lint runs clang-tidy and cppcheck over the library, port/, hostsim/ and
# tools/ (scripts/lint.sh); fuzz runs every libFuzzer harness briefly
# (FUZZ_SECONDS each, 3 by default); package installs libcamlink into a
# temporary prefix and builds and runs a small host application against it,
# once with find_package and once with pkg-config; hostsdk builds libcamlink
# against three variants of a second host SDK and a third SDK written to the
# interface's freedoms (tests/hostsdk), natively and for PowerPC, and runs a
# host program of each; twohost runs the native master
# camera and the slave camera built for PowerPC (under qemu) as two programs,
# each in a network namespace of its own when run as root, else over the
# loopback (scripts/twohost.sh), and a hostile peer against that slave
# (tests/twohost/hostile_peer.py); abi compares the exported interface of the
# x86_64 and the PowerPC build with their baselines, abi/x86_64/ and
# abi/powerpc/ (scripts/abi.sh); docs tests the set-up and guide scripts,
# checks that the guide's generated pieces match the simulator
# (scripts/guide.sh) and its table of host declarations the contract check
# (scripts/host_table.py), and builds the API reference with every public
# member documented (scripts/docs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=packages.sh
. scripts/packages.sh
need_packages check || exit 2

jobs=$(nproc)
all_legs="native lint asan tsan ppc fuzz package hostsdk twohost abi docs"
legs=("$@")
# shellcheck disable=SC2206
[ ${#legs[@]} -gt 0 ] || legs=($all_legs)

configure_build() {  # dir, cmake options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

twohost_leg() {
  local dir
  for dir in build/native build/ppc; do
    local toolchain=()
    [ $dir = build/ppc ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake)
    cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_WERROR=ON \
      "${toolchain[@]}" >/dev/null
    cmake --build $dir -j "$jobs" --target camlink-sim
  done
  # As the file formats stand, then with both cameras sealing their files.
  local seal
  for seal in 0 1; do
    TWOHOST_SEAL=$seal SLAVE_EMULATOR="qemu-ppc -L /usr/powerpc-linux-gnu" \
      scripts/twohost.sh build/native/tools/camlink-sim build/ppc/tools/camlink-sim
  done
  # Every attack found on the link, against the slave built for PowerPC.
  SLAVE_EMULATOR="qemu-ppc -L /usr/powerpc-linux-gnu" \
    python3 tests/twohost/hostile_peer.py build/native/tools/camlink-sim build/ppc/tools/camlink-sim
}

package_leg() {
  cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_WERROR=ON \
    -DCAMLINK_BUILD_TESTS=OFF >/dev/null
  cmake --build build/package -j "$jobs" --target camlink
  local prefix=$PWD/build/package-prefix
  rm -rf "$prefix"
  cmake --install build/package --prefix "$prefix" >/dev/null
  local lib=$prefix/lib
  local version
  version=$(sed -n 's/^Version: //p' "$lib/pkgconfig/camlink.pc")
  [ -f "$lib/libcamlink.so.$version" ] && [ -L "$lib/libcamlink.so.${version%%.*}" ] &&
    [ -L "$lib/libcamlink.so" ] || { echo "package: library files missing" >&2; return 1; }
  readelf -d "$lib/libcamlink.so.$version" | grep -q "Library soname: \[libcamlink.so.${version%%.*}\]" ||
    { echo "package: wrong SONAME" >&2; return 1; }
  local consumer=tests/package/consumer
  # find_package(camlink) and the imported target camlink::camlink.
  cmake -S $consumer -B "$prefix/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$prefix/consumer-cmake"
  "$prefix/consumer-cmake/camlink_consumer"
  # pkg-config.
  local pc="PKG_CONFIG_PATH=$lib/pkgconfig"
  # shellcheck disable=SC2046
  c++ -std=c++17 -Wall -Wextra -Werror -o "$prefix/consumer-pc" $consumer/main.cpp \
    $consumer/host_log.cpp $consumer/host_clip_library.cpp \
    -I"$(env "$pc" pkg-config --variable=host_standin_includedir camlink)" \
    $(env "$pc" pkg-config --cflags --libs camlink)
  LD_LIBRARY_PATH=$(env "$pc" pkg-config --variable=libdir camlink) "$prefix/consumer-pc"
  rm -rf "$prefix"
}

# libcamlink built against each variant of a second, independently written
# host SDK (tests/hostsdk: sdk/ as it is; letter/ and renamed/, seams whose SDK
# header lies in another include root) and against a third SDK written to the
# freedoms of the clip library's interface (free/sdk, adapted in its seam
# free/ alone, its headers checked by hash) and installed; a host program of that
# SDK finds the package through CMAKE_PREFIX_PATH, links it, publishes a play
# list, checks a clip and reads a shot's synchronization data. Natively, and
# cross-built for PowerPC and run under qemu.
hostsdk_leg() {
  local variant arch
  hostsdk_free_untouched
  for arch in native ppc; do
    for variant in guarded letter renamed free; do
      hostsdk_variant $variant $arch
    done
  done
}

# The third SDK (tests/hostsdk/free/sdk) is adapted in its seam directory
# alone: its headers must stay byte for byte as written.
hostsdk_free_untouched() {
  (cd tests/hostsdk/free/sdk && sha256sum --quiet -c -) <<'HASHES' ||
5400489676e8cdf17028a7f644f1675c27e3a9bff3e2d116f2478b0c827ffe6b  clipkit.h
c5f8173a41bcb7d0abaf21ab662a7840127df660e9a73efbd71ac5fa02ee3240  records.h
HASHES
    { echo "hostsdk: the free SDK's headers were changed; adapt it in its seam instead" >&2; return 1; }
}

# The free SDK leaves IVideoGetting's destructor and type information to
# libcamlink: its library imports them and names libcamlink as needed.
hostsdk_free_imports() {  # the SDK's library
  local symbols
  symbols=$(readelf --dyn-syms -W "$1")
  local symbol
  for symbol in _ZTI13IVideoGetting _ZN13IVideoGettingD2Ev; do
    grep -qE " UND $symbol\b" <<<"$symbols" ||
      { echo "hostsdk: $1 does not import $symbol from libcamlink" >&2; return 1; }
  done
  readelf -d "$1" | grep -q 'NEEDED.*\[libcamlink\.so\.1\]' ||
    { echo "hostsdk: $1 does not name libcamlink as needed" >&2; return 1; }
}

hostsdk_variant() {  # variant, native|ppc
  local variant=$1 arch=$2
  local build=build/hostsdk/$arch-$variant prefix=$PWD/build/hostsdk/$arch-$variant-prefix
  local seam=$PWD/tests/hostsdk/$variant sdk=() toolchain=() run=()
  if [ "$variant" = guarded ]; then
    seam=$PWD/tests/hostsdk/sdk
  elif [ "$variant" = free ]; then
    sdk=(-DCAMLINK_HOST_SDK_INCLUDE_DIRS="$PWD/tests/hostsdk/free/sdk")
  else
    sdk=(-DCAMLINK_HOST_SDK_INCLUDE_DIRS="$PWD/tests/hostsdk")
  fi
  if [ "$arch" = ppc ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/powerpc-linux-gnu.cmake")
    run=(qemu-ppc -L /usr/powerpc-linux-gnu)
  fi
  echo "--- hostsdk: $variant SDK, $arch"
  cmake -S . -B "$build/lib" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_WERROR=ON \
    -DCAMLINK_BUILD_TESTS=OFF -DCAMLINK_HOST_SDK_DIR="$seam" "${sdk[@]}" "${toolchain[@]}" >/dev/null
  cmake --build "$build/lib" -j "$jobs" --target camlink
  rm -rf "$prefix"
  cmake --install "$build/lib" --prefix "$prefix" >/dev/null
  [ ! -e "$prefix/include/camlink-host-standin" ] ||
    { echo "hostsdk: the stand-in's declarations were installed" >&2; return 1; }
  cmake -S tests/hostsdk -B "$build/host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DTESTSDK_VARIANT="$variant" "${toolchain[@]}" >/dev/null
  cmake --build "$build/host"
  if [ "$variant" = free ]; then hostsdk_free_imports "$build/host/libtestsdk.so" || return 1; fi
  "${run[@]}" "$build/host/hostsdk_host"
  rm -rf "$prefix"
}

run_leg() {
  local leg=$1
  echo "=== $leg ==="
  case $leg in
    native)
      configure_build build/native
      (cd build/native && ctest -j "$jobs" --output-on-failure)
      # Unoptimised, the compiler emits what it expands elsewhere (inline
      # members of shared headers): the suite passes in every build type.
      configure_build build/debug -DCMAKE_BUILD_TYPE=Debug
      (cd build/debug && ctest -j "$jobs" --output-on-failure)
      ;;
    asan)
      configure_build build/asan -DCAMLINK_SANITIZE=address,undefined
      (cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j "$jobs" --output-on-failure)
      ;;
    tsan)
      # The whole suite; no test is left out.
      configure_build build/tsan -DCAMLINK_SANITIZE=thread
      (cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest -j "$jobs" --output-on-failure)
      ;;
    ppc)
      configure_build build/ppc -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake
      (cd build/ppc && ctest -j "$jobs" --output-on-failure)
      ;;
    fuzz)
      FUZZ_BUILD_JOBS=$jobs scripts/fuzz.sh "${FUZZ_SECONDS:-3}"
      ;;
    package)
      package_leg
      ;;
    hostsdk)
      hostsdk_leg
      ;;
    twohost)
      twohost_leg
      ;;
    lint)
      LINT_JOBS=$jobs scripts/lint.sh
      ;;
    abi)
      scripts/abi.sh check
      ;;
    docs)
      python3 -m unittest discover -s tests/scripts -p '*_test.py'
      bash tests/scripts/packages_test.sh
      scripts/guide.sh --check
      python3 scripts/host_table.py --check
      scripts/docs.sh
      ;;
  esac
}

for leg in "${legs[@]}"; do
  case " $all_legs " in
    *" $leg "*) ;;
    *) echo "unknown leg: $leg (one of: $all_legs)" >&2; exit 2 ;;
  esac
done

# Every leg runs even when one before it failed, so one run shows all that is
# wrong; the table at the end gives each leg's result and seconds, and the
# exit status is 1 when any leg failed.
results=()
failed=()
for leg in "${legs[@]}"; do
  start=$SECONDS
  set +e
  (set -e; run_leg "$leg")
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    results+=("$leg passed $((SECONDS - start))")
  else
    results+=("$leg FAILED $((SECONDS - start))")
    failed+=("$leg")
    echo "=== $leg failed (exit status $status) ===" >&2
  fi
done

echo "=== legs ==="
printf '%-10s %-7s %8s\n' leg result seconds
for row in "${results[@]}"; do
  # shellcheck disable=SC2086
  printf '%-10s %-7s %8s\n' $row
done
printf '%-10s %-7s %8s\n' total "" "$SECONDS"
if [ ${#failed[@]} -gt 0 ]; then
  echo "=== failed: ${failed[*]} ==="
  exit 1
fi
echo "=== all legs passed: ${legs[*]} ==="
