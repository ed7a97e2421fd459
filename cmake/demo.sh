#!/usr/bin/env bash
# The demo: the runner loads the plug-in into the offline host with its
# embedded sample book (Manual.book: three chapters in a group and an
# appendix) and shows the menus, the usage listing of the book, the listing
# by format name, and the report of the first chapter.
set -eu
runner=build/native/runner/quillon-run
plugin=build/native/quillon.so
if [ -x "$runner" ] && [ -f "$plugin" ]; then
  exec "$runner" --plugin "$plugin" \
    --run "book:List Variable Format Usage" \
    --run "book:List Variable Format Usage - By Name" \
    --run "Generate Variable Format Report"
fi
echo "Built so far:"
find build/native build/win64 -maxdepth 2 \( -name '*.a' -o -name '*.so' -o -name '*.dll' -o -name '*.exe' \) | sort | sed 's/^/  /'
[ -x "$runner" ] && echo "  $runner (the runner: $runner --help)"
echo
echo "The plug-in library ($plugin) is not built yet, so its commands are not"
echo "there to demonstrate: the runner has nothing to load."
