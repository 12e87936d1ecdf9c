#!/usr/bin/env bash
# Regenerates the pieces of the host integration guide (docs/generated/) from
# a run of the link simulator (scripts/guide_pieces.py cuts the run up).
#
#   scripts/guide.sh            rewrite docs/generated/
#   scripts/guide.sh --check    fail when docs/generated/ differs from a fresh run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=docs/generated
# faults-timeout is left out: it waits a whole minute for one warning.
scenarios=(3d syncpb faults)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! scripts/sim.sh "${scenarios[@]}" --diagram "$work/run.svg" >"$work/run.txt"; then
  cat "$work/run.txt" >&2
  echo "guide: the simulator run failed" >&2
  exit 1
fi
python3 scripts/guide_pieces.py "$work/run.txt" "$work/run.svg" . "$work/generated"

# A road renamed in the simulator would leave the guide pointing nowhere.
broken=0
for link in $(grep -oE '\]\(generated/[^)]+\)' docs/host-integration.md | sed -E 's/^\]\(generated\///; s/\)$//'); do
  if [ ! -e "$work/generated/$link" ]; then
    echo "guide: docs/host-integration.md links generated/$link, which the run no longer makes" >&2
    broken=1
  fi
done
[ "$broken" -eq 0 ] || exit 1

case ${1:-} in
  --check)
    if ! diff -ru "$out" "$work/generated" >"$work/diff"; then
      head -n 60 "$work/diff" >&2
      echo "guide: $out is out of date; run scripts/guide.sh and commit it" >&2
      exit 1
    fi
    echo "guide: $out matches the simulator"
    ;;
  "")
    rm -rf "$out"
    cp -r "$work/generated" "$out"
    echo "guide: $out rewritten"
    ;;
  *)
    echo "usage: scripts/guide.sh [--check]" >&2
    exit 2
    ;;
esac
