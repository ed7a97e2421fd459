#!/usr/bin/env bash
# The demo: the runner on its sample book, once the runner exists.
set -eu
runner=build/native/runner/quillon-run
if [ -x "$runner" ]; then
  exec "$runner"
fi
echo "Built so far:"
find build/native build/win64 -maxdepth 2 \( -name '*.a' -o -name '*.so' -o -name '*.dll' -o -name '*.exe' \) | sort | sed 's/^/  /'
echo
echo "The plug-in's commands and the runner that shows them are not there yet:"
echo "this build holds the utility library only, so there is nothing to demonstrate."
