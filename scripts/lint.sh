#!/usr/bin/env bash
# Static analysis of libcamlink (link/ command/ card/ clip/ syncpb/ param/,
# with the headers of include/camlink/), port/, hostsim/ and tools/:
# clang-tidy with the checks of .clang-tidy (hostsim/ and tools/ leave out
# three more, each with its reason in their own .clang-tidy), and cppcheck
# with the suppressions of .cppcheck-suppressions. It prints each finding
# once, as "file:line: check-name: message", and fails on any.
#
#   scripts/lint.sh              every source
#   scripts/lint.sh FILE...      these sources only
#
# A finding that is wrong for this code is suppressed on its own line, with a
# comment that says why: "// NOLINTNEXTLINE(check-name): why" on the line
# before, or "// cppcheck-suppress id ; why".
#
# The tests, benchmarks and fuzz harnesses are left out: GoogleTest's and
# Google Benchmark's macros set off checks meant for shipped code, and the
# harnesses are checked by running them under the sanitizers.
#
# The compile database is that of a native RelWithDebInfo configuration in
# build/lint (configured, not built: no source is generated). LINT_JOBS sets
# how many files are checked at once (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/lint
jobs=${LINT_JOBS:-$(nproc)}

cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMLINK_BUILD_TESTS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mkdir -p $build/checked
# The entries of the checked sources: a database of their own, which both
# tools read, and their list.
python3 - "$root" "$build" "$@" <<'PY'
import json, os, re, sys
root, build, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
wanted = {os.path.realpath(f) for f in wanted}
checked = re.compile(r"(link|command|card|clip|syncpb|param|port|hostsim|tools)/")
entries = [e for e in json.load(open(os.path.join(build, "compile_commands.json")))
           if checked.match(os.path.relpath(e["file"], root))
           and (not wanted or os.path.realpath(e["file"]) in wanted)]
if not entries:
    sys.exit("lint: no source to check")
json.dump(entries, open(os.path.join(build, "checked", "compile_commands.json"), "w"), indent=1)
with open(os.path.join(build, "checked", "files.txt"), "w") as files:
    files.writelines(e["file"] + "\n" for e in entries)
PY
files=$build/checked/files.txt

# "/root/dir/file.cpp:12:3: warning: text [check-a,check-b]" as
# "dir/file.cpp:12: check-a,check-b: text", each once (a header's finding
# comes from every source that includes it).
tidy_findings() {
  sed -n -E "s#^$root/([^:]+):([0-9]+):[0-9]+: (warning|error): (.*) \[([^]]+)\]\$#\1:\2: \5: \4#p" "$1" |
    sort -t: -k1,1 -k2,2n -u
}

status=0
tidy_out=$build/clang-tidy.txt tidy_status=0
xargs -a "$files" -P "$jobs" -n 4 clang-tidy -p $build/checked --quiet >"$tidy_out" \
  2>$build/clang-tidy.stderr || tidy_status=$?
tidy=$(tidy_findings "$tidy_out")
if [ -n "$tidy" ]; then
  echo "$tidy"
  echo "lint: clang-tidy: $(echo "$tidy" | wc -l) findings" >&2
  status=1
elif [ $tidy_status -ne 0 ]; then
  cat $build/clang-tidy.stderr >&2
  echo "lint: clang-tidy failed (status $tidy_status)" >&2
  status=1
fi

cpp_out=$build/cppcheck.txt cpp_status=0
cppcheck --project=$build/checked/compile_commands.json -j "$jobs" --quiet --std=c++17 \
  --enable=warning,style,performance,portability --inline-suppr \
  --suppressions-list=.cppcheck-suppressions --error-exitcode=1 \
  --template='{file}:{line}: {id}: {message}' >"$cpp_out" 2>&1 || cpp_status=$?
cpp=$(sed "s#^$root/##" "$cpp_out" | sort -t: -k1,1 -k2,2n -u)
if [ -n "$cpp" ] || [ $cpp_status -ne 0 ]; then
  [ -z "$cpp" ] || echo "$cpp"
  echo "lint: cppcheck: $(grep -c . <<<"$cpp") findings (status $cpp_status)" >&2
  status=1
fi

[ $status -ne 0 ] || echo "lint: $(wc -l <"$files") sources, no findings (clang-tidy, cppcheck)"
exit $status
