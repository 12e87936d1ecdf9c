#!/usr/bin/env bash
# scripts/packages.sh against a stand-in list, dpkg-query, id and apt-get:
# which packages each set needs, what is installed as root, and the command
# printed for another user.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/bin"
cp "$root/scripts/packages.sh" "$work/scripts/"
cat >"$work/scripts/packages.txt" <<'LIST'
# a comment, then a blank line

alpha    sim check
beta     check
gamma    sim   # needed by the simulator only
LIST
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for wanted; do :; done  # the package is the last argument
for pkg in $FAKE_INSTALLED; do
  [ "$pkg" = "$wanted" ] && { printf installed; exit 0; }
done
exit 1
STUB
printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$work/bin/id"
printf '#!/bin/sh\necho "$*" >>"$APT_LOG"\n' >"$work/bin/apt-get"
chmod +x "$work/bin/"*

failures=0
expect() {  # what, wanted, got
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  wanted: %s\n  got:    %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# set | installed | uid | status | apt-get calls | last line printed
cases=(
  "check|alpha beta|0|0||"
  "check|alpha beta|1000|0||"
  "check|alpha|1000|1||  apt-get update && apt-get install -y --no-install-recommends beta"
  "sim||1000|1||  apt-get update && apt-get install -y --no-install-recommends alpha gamma"
  "sim||0|0|update;install -y --no-install-recommends alpha gamma|installing: alpha gamma"
  "check|beta|0|0|update;install -y --no-install-recommends alpha|installing: alpha"
)
for case in "${cases[@]}"; do
  IFS='|' read -r set installed uid status calls said <<<"$case"
  : >"$work/apt.log"
  out=$(PATH="$work/bin:$PATH" FAKE_INSTALLED="$installed" FAKE_UID="$uid" \
    APT_LOG="$work/apt.log" bash "$work/scripts/packages.sh" "$set" 2>&1 >/dev/null)
  got_status=$?
  expect "$case: status" "$status" "$got_status"
  expect "$case: apt-get" "$calls" "$(paste -sd ';' "$work/apt.log")"
  expect "$case: message" "$said" "$(printf '%s\n' "$out" | tail -n 1)"
done

expect "--list check" "alpha beta" "$(bash "$work/scripts/packages.sh" --list check | paste -sd ' ')"
expect "--list sim" "alpha gamma" "$(bash "$work/scripts/packages.sh" --list sim | paste -sd ' ')"
# The real list: the simulator's set is part of the full one.
extra=$(comm -23 <(bash "$root/scripts/packages.sh" --list sim | sort) \
  <(bash "$root/scripts/packages.sh" --list check | sort))
expect "sim packages missing from check" "" "$extra"

[ "$failures" -eq 0 ] && echo "packages_test: all passed"
exit $((failures > 0))
