#!/usr/bin/env bash
# A picture of what the test suite runs of libcamlink: builds the project with
# gcc's coverage instrumentation (build/coverage-build, unoptimised so that
# each line counts as written), runs the whole native suite, and writes an
# HTML report of the library's lines and branches to
# build/coverage/index.html (gcovr). A picture for people, not a gate: no
# figure is enforced. The README's "Coverage" section says how to read it.
#
#   scripts/coverage.sh                every test
#   scripts/coverage.sh -R 'Card'      only the tests ctest -R selects
#
# The report counts the library's own sources (link/ command/ card/ clip/
# syncpb/ param/ port/ and the inline code of include/camlink/); what the
# simulator (tools/) runs of the library counts too, as the camera would run
# it. Branches that only throw (an allocation failing) and branches the
# compiler shows but no source line can take are left out. The report is
# written also when a test fails; the exit status then is 1, and 0 when every
# test passed.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=packages.sh
. scripts/packages.sh
need_packages coverage || exit 2

build=build/coverage-build
report=build/coverage
jobs=$(nproc)
# The counting runtime (libgcov) that --coverage links into libcamlink is kept
# local to it, so the library exports what it exports in every other build
# and the whole suite, its export test included, runs as it stands.
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS=--coverage -fprofile-update=atomic" \
  "-DCMAKE_EXE_LINKER_FLAGS=--coverage" \
  "-DCMAKE_SHARED_LINKER_FLAGS=--coverage -Wl,--exclude-libs,libgcov.a" >/dev/null
cmake --build $build -j "$jobs"
# Counts of an earlier run would add up with this one's.
find $build -name '*.gcda' -delete
status=0
(cd $build && ctest -j "$jobs" --output-on-failure "$@") || status=$?

rm -rf $report
mkdir -p $report
gcovr --root . --object-directory $build -j "$jobs" --exclude-directories '.*/CompilerIdCXX$' \
  --filter '(link|command|card|clip|syncpb|param|port)/' --filter 'include/camlink/' \
  --exclude-throw-branches --exclude-unreachable-branches \
  --html-details $report/index.html --html-title "libcamlink: lines and branches the tests run" \
  --print-summary
echo "coverage: $report/index.html"
[ $status -eq 0 ] || echo "coverage: some tests failed; the report shows what ran" >&2
exit $status
