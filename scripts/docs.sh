#!/usr/bin/env bash
# Builds the HTML API reference into build/docs/html with Doxygen
# (docs/Doxyfile): the public headers in include/camlink/ and the host's
# declarations in hostlib/. An undocumented public member or a broken comment
# fails the run.
#
#   scripts/docs.sh                 include/camlink/ and hostlib/
#   scripts/docs.sh include/camlink one folder only
set -euo pipefail
cd "$(dirname "$0")/.."
input=${*:-include/camlink hostlib}
rm -rf build/docs
mkdir -p build/docs
CAMLINK_DOCS_OUT=build/docs CAMLINK_DOCS_INPUT="$input" doxygen docs/Doxyfile
echo "docs: build/docs/html/index.html"
