#!/usr/bin/env bash
# Guards the exported interface of libcamlink.so.<major>, which applications
# built separately load. Each target keeps its own description (abidw) in
# abi/<target>/libcamlink.abi: x86_64, the build machine, and powerpc, the
# camera's 32-bit big-endian build, where sizes, alignment and `unsigned long`
# differ. Every build of each target is compared with its baseline (abidiff).
#
#   scripts/abi.sh check [TARGET]    fails on any difference from a baseline
#   scripts/abi.sh update [TARGET]   writes the baseline from the current sources
#
# TARGET is x86_64 or powerpc; without it, both.
#
# check fails on an incompatible change (a member removed or changed) and
# also on a compatible addition, so the baseline always says what the library
# exports. update refuses an incompatible change unless the SONAME's major
# number (the project's major version in CMakeLists.txt) changed too, so the
# new baseline and the new major number go into one commit.
#
# The library is built into build/abi/<target> (RelWithDebInfo, source paths
# made relative, the camlink target alone), so the baseline is the same in
# every clone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
targets=(x86_64 powerpc)

describe() {  # target, output file: the ABI description of a fresh build
  local build=build/abi/$1 toolchain=()
  [ "$1" = powerpc ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_BUILD_TESTS=OFF \
    "${toolchain[@]}" "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$root/=" >/dev/null
  local log
  log=$(cmake --build "$build" -j "$(nproc)" --target camlink 2>&1) ||
    { echo "$log" >&2; echo "abi: the $1 build failed" >&2; return 1; }
  local soname
  soname=$(readelf -d "$build/libcamlink.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types \
    --headers-dir include/camlink "$build/$soname" >"$2"
}

soname_of() {  # description file
  sed -n "s/^<abi-corpus .*soname='\([^']*\)'.*/\1/p" "$1"
}

# Compares two descriptions; prints abidiff's report and one verdict word:
# same, added (only new functions or variables) or incompatible. abidiff
# marks only removals as incompatible (status bit 8) and a changed layout
# merely as a change (bit 4), so any change other than an addition counts as
# incompatible here: the host may have been built against the old layout.
classify() {  # old, new
  local report status=0
  report=$(abidiff --no-show-locs "$1" "$2") || status=$?
  [ -z "$report" ] || echo "$report" >&2
  if [ $((status & 3)) -ne 0 ]; then
    echo "abi: abidiff failed ($status)" >&2
    return 1
  elif [ "$status" -eq 0 ]; then
    echo same
  elif [ $((status & 8)) -eq 0 ] &&
    ! echo "$report" | grep -qE '(^|[^0-9])[1-9][0-9]* (Removed|Changed)' &&
    echo "$report" | grep -qE '(^|[^0-9])[1-9][0-9]* Added'; then
    echo added
  else
    echo incompatible
  fi
}

check_target() {  # target, current description
  local baseline=abi/$1/libcamlink.abi new_soname old_soname
  new_soname=$(soname_of "$2")
  [ -f "$baseline" ] || { echo "abi: no $1 baseline; run scripts/abi.sh update $1" >&2; return 1; }
  old_soname=$(soname_of "$baseline")
  if [ "$old_soname" != "$new_soname" ]; then
    echo "abi: the $1 build is $new_soname, the baseline $old_soname; run scripts/abi.sh update $1" >&2
    return 1
  fi
  case $(classify "$baseline" "$2") in
    same) ;;
    added)
      echo "abi: $new_soname ($1) gained members; run scripts/abi.sh update and commit $baseline" >&2
      return 1
      ;;
    *)
      echo "abi: incompatible change of $new_soname ($1); raise the major version in" \
        "CMakeLists.txt and run scripts/abi.sh update" >&2
      return 1
      ;;
  esac
  echo "abi: $new_soname ($1) matches $baseline"
}

update_target() {  # target, current description
  local baseline=abi/$1/libcamlink.abi new_soname verdict
  new_soname=$(soname_of "$2")
  if [ -f "$baseline" ] && [ "$(soname_of "$baseline")" = "$new_soname" ]; then
    verdict=$(classify "$baseline" "$2")
    if [ "$verdict" != same ] && [ "$verdict" != added ]; then
      echo "abi: incompatible change of $new_soname ($1): raise the major version in" \
        "CMakeLists.txt first; baseline left as it was" >&2
      return 1
    fi
  fi
  mkdir -p "$(dirname "$baseline")"
  cp "$2" "$baseline"
  echo "abi: $baseline now describes $new_soname"
}

action=${1:-}
case $action in
  check | update) ;;
  *) echo "usage: scripts/abi.sh check|update [x86_64|powerpc]" >&2; exit 2 ;;
esac
case ${2:-} in
  "") ;;
  x86_64 | powerpc) targets=("$2") ;;
  *) echo "abi: unknown target: $2 (x86_64 or powerpc)" >&2; exit 2 ;;
esac

current=$(mktemp)
trap 'rm -f "$current"' EXIT
status=0
# Each target is compared even when the one before differs from its
# baseline, so one run tells what each baseline needs (a failed build stops
# the run).
for target in "${targets[@]}"; do
  describe "$target" "$current"
  "${action}_target" "$target" "$current" || status=1
done
exit $status
