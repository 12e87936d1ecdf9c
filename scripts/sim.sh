#!/usr/bin/env bash
# Builds the two-camera link simulator (release, into build/release) and runs
# it with the given arguments:
#
#   scripts/sim.sh                          the 3d and syncpb scenarios
#   scripts/sim.sh faults --diagram run.svg one scenario, with a sequence diagram
#   scripts/sim.sh --help                   every scenario and option
#
# Run as root it first installs the packages it lacks (scripts/packages.txt);
# otherwise it says what to install.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
. "$root/scripts/packages.sh"
need_packages sim || exit 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCAMLINK_BUILD_TESTS=OFF &&
       cmake --build "$root/build/release" --target camlink-sim -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "scripts/sim.sh: the build failed" >&2
  exit 2
fi
"$root/build/release/tools/camlink-sim" "$@"
