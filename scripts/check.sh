#!/usr/bin/env bash
# Builds camlink and runs every test: the whole suite natively with warnings as
# errors, again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# multi-threaded tests under ThreadSanitizer, and the whole suite cross-built
# for 32-bit big-endian PowerPC and run under qemu, and the two cameras as two
# programs across a network link.
#
#   scripts/check.sh            every leg
#   scripts/check.sh native     one leg (native, asan, tsan, ppc, fuzz, package,
#                               hostsdk, twohost, abi, docs)
#
# Run as root it first installs the packages it lacks (scripts/packages.txt);
# otherwise it says what to install.
#
# fuzz runs every libFuzzer harness briefly (FUZZ_SECONDS each, 3 by default);
# package installs libcamlink into a temporary prefix and builds and runs a
# small host application against it, once with find_package and once with
# pkg-config; hostsdk builds libcamlink against a second host SDK
# (tests/hostsdk) and runs a host program of that SDK; twohost runs the native master camera and the slave camera
# built for PowerPC (under qemu) as two programs, each in a network namespace
# of its own when run as root, else over the loopback (scripts/twohost.sh);
# abi compares the exported interface with abi/libcamlink.abi
# (scripts/abi.sh); docs tests the set-up and guide scripts, checks that the
# guide's generated pieces match the simulator (scripts/guide.sh) and builds
# the API reference with every public member documented (scripts/docs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=packages.sh
. scripts/packages.sh
need_packages check || exit 2

jobs=$(nproc)
legs=("$@")
[ ${#legs[@]} -gt 0 ] || legs=(native asan tsan ppc fuzz package hostsdk twohost abi docs)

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

# libcamlink built against a second, independently written host SDK
# (tests/hostsdk/sdk) and installed; a host program of that SDK links it,
# publishes a play list, checks a clip and reads a shot's synchronization data.
hostsdk_leg() {
  local build=build/hostsdk prefix=$PWD/build/hostsdk-prefix
  cmake -S . -B $build/lib -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_WERROR=ON \
    -DCAMLINK_BUILD_TESTS=OFF -DCAMLINK_HOST_SDK_DIR="$PWD/tests/hostsdk/sdk" >/dev/null
  cmake --build $build/lib -j "$jobs" --target camlink
  rm -rf "$prefix"
  cmake --install $build/lib --prefix "$prefix" >/dev/null
  [ ! -e "$prefix/include/camlink-host-standin" ] ||
    { echo "hostsdk: the stand-in's declarations were installed" >&2; return 1; }
  cmake -S tests/hostsdk -B $build/host -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build $build/host
  "$build/host/hostsdk_host"
  rm -rf "$prefix"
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
    abi)
      scripts/abi.sh check
      ;;
    docs)
      python3 -m unittest discover -s tests/scripts -p '*_test.py'
      bash tests/scripts/packages_test.sh
      scripts/guide.sh --check
      scripts/docs.sh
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
