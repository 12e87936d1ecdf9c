#!/usr/bin/env bash
# Guards the exported interface of libcamlink.so.<major>, which applications
# built separately load: abi/libcamlink.abi holds its description (abidw), and
# every build is compared with it (abidiff).
#
#   scripts/abi.sh check    fails on any difference from the baseline
#   scripts/abi.sh update   writes the baseline from the current sources
#
# check fails on an incompatible change (a member removed or changed) and
# also on a compatible addition, so the baseline always says what the library
# exports. update refuses an incompatible change unless the SONAME's major
# number (the project's major version in CMakeLists.txt) changed too, so the
# new baseline and the new major number go into one commit.
#
# The library is built into build/abi (RelWithDebInfo, source paths made
# relative), so the baseline is the same in every clone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
baseline=abi/libcamlink.abi
build=build/abi

describe() {  # output file: the ABI description of a fresh build
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_BUILD_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$root/=" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target camlink >/dev/null
  local soname
  soname=$(readelf -d "$build/libcamlink.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types \
    --headers-dir include/camlink "$build/$soname" >"$1"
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

current=$(mktemp)
trap 'rm -f "$current"' EXIT
describe "$current"
new_soname=$(soname_of "$current")

case ${1:-} in
  check)
    [ -f "$baseline" ] || { echo "abi: no baseline; run scripts/abi.sh update" >&2; exit 1; }
    old_soname=$(soname_of "$baseline")
    if [ "$old_soname" != "$new_soname" ]; then
      echo "abi: the build is $new_soname, the baseline $old_soname; run scripts/abi.sh update" >&2
      exit 1
    fi
    case $(classify "$baseline" "$current") in
      same) ;;
      added)
        echo "abi: $new_soname gained members; run scripts/abi.sh update and commit $baseline" >&2
        exit 1
        ;;
      *)
        echo "abi: incompatible change of $new_soname; raise the major version in" \
          "CMakeLists.txt and run scripts/abi.sh update" >&2
        exit 1
        ;;
    esac
    echo "abi: $new_soname matches $baseline"
    ;;
  update)
    if [ -f "$baseline" ] && [ "$(soname_of "$baseline")" = "$new_soname" ]; then
      verdict=$(classify "$baseline" "$current")
      if [ "$verdict" != same ] && [ "$verdict" != added ]; then
        echo "abi: incompatible change of $new_soname: raise the major version in" \
          "CMakeLists.txt first; baseline left as it was" >&2
        exit 1
      fi
    fi
    mkdir -p "$(dirname "$baseline")"
    cp "$current" "$baseline"
    echo "abi: $baseline now describes $new_soname"
    ;;
  *)
    echo "usage: scripts/abi.sh check|update" >&2
    exit 2
    ;;
esac
