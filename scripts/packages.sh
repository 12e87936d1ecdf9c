#!/usr/bin/env bash
# Installs the Debian packages that a script needs, from scripts/packages.txt.
#
#   scripts/packages.sh sim|check|coverage          install what is missing (as root)
#   scripts/packages.sh --list sim|check|coverage   print the packages of that set
#
# Run as root it installs only the missing packages (apt-get update once, then
# apt-get install). Run as another user it prints the command that installs
# them and exits 1. sim.sh and check.sh source it and call need_packages.
set -euo pipefail

packages_of() {  # set: every package listed for it
  local list
  list="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/packages.txt"
  awk -v set="$1" '!/^[[:space:]]*(#|$)/ {
      for (i = 2; i <= NF; ++i) if ($i == set) { print $1; break }
    }' "$list"
}

missing_packages() {  # set: the packages of the set dpkg does not show installed
  local pkg
  for pkg in $(packages_of "$1"); do
    dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed ||
      echo "$pkg"
  done
}

need_packages() {  # set: returns once every package of the set is installed
  local missing
  missing=$(missing_packages "$1" | tr '\n' ' ')
  missing=${missing% }
  [ -n "$missing" ] || return 0
  local install="apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages; install them as root with:" >&2
    echo "  apt-get update && $install" >&2
    return 1
  fi
  echo "installing: $missing" >&2
  DEBIAN_FRONTEND=noninteractive apt-get update
  DEBIAN_FRONTEND=noninteractive $install
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case ${1:-} in
    --list) packages_of "${2:?which set: sim, check or coverage}" ;;
    sim | check | coverage) need_packages "$1" ;;
    *) echo "usage: scripts/packages.sh [--list] sim|check|coverage" >&2; exit 2 ;;
  esac
fi
