#!/usr/bin/env bash
# The demo: the runner loads the plug-in into the offline host with its
# embedded sample book (Manual.book: three chapters in a group and an
# appendix) and shows the menus, the usage listing of the book, the listing
# by format name, and the report of the first chapter.
set -eu
runner=build/native/runner/quillon-run
# ICU takes its default locale from the environment; give it an ordinary
# one rather than the C locale's.
export LC_ALL=en_US.UTF-8
exec "$runner" \
  --run "book:List Variable Format Usage" \
  --run "book:List Variable Format Usage - By Name" \
  --run "Generate Variable Format Report"
