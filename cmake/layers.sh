#!/usr/bin/env bash
# The include rules of the source tree:
#   layers.sh [ROOT]      fails when a file includes a header of a layer above
#                         its own, or when units (a header and its source)
#                         include one another in a circle
#   layers.sh --self-test shows that both faults are caught
set -eu

# What each folder's files may include besides their own folder: whole
# folders, or single headers. "*": anything.
declare -A allowed=(
  [platform]=""
  [util]="platform"
  [runtime]="util platform"
  [tools]="runtime util platform"
  [host]="util platform runtime/records.h runtime/hostiface.h"
  [runner]="host util platform"
  [resources]=""
  [cmake]="util platform"
  [tests]="*"
  [bench]="*"
  [fuzz]="*"
)

check() {
  local root=$1 faults=0 file folder include target unit edges
  edges=$(mktemp)
  while IFS= read -r file; do
    folder=${file%%/*}
    if [ -z "${allowed[$folder]+set}" ]; then
      echo "$file: the folder $folder has no layer in cmake/layers.sh"
      faults=1
      continue
    fi
    unit=${file%.*}
    while IFS= read -r include; do
      [[ $include == */* ]] && target=$include || target=$(dirname "$file")/$include
      echo "$unit ${target%.*}" >>"$edges"
      [[ $include == */* && ${include%%/*} != "$folder" ]] || continue
      case " ${allowed[$folder]} " in
        *" * "* | *" ${include%%/*} "* | *" $include "*) ;;
        *) echo "$file: includes $include, which its layer may not use"; faults=1 ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$root/$file")
  done < <(cd "$root" && find . -path ./build -prune -o -path ./.git -prune -o -type f \
             \( -name '*.h' -o -name '*.cpp' -o -name '*.cpp.in' \) -print | sed 's|^\./||' | sort)
  if ! tsort "$edges" >/dev/null 2>"$edges.loops"; then
    echo "units include one another in a circle:"
    sed -n 's/^tsort: \([^:]*\)$/  \1/p' "$edges.loops" | sort -u
    faults=1
  fi
  rm -f "$edges" "$edges.loops"
  return $faults
}

self_test() {
  local tree
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree/util" "$tree/tools"
  printf '#include "util/a.h"\n' >"$tree/tools/b.cpp"
  printf '#pragma once\n' >"$tree/util/a.h"
  printf '#pragma once\n' >"$tree/tools/b.h"
  check "$tree" >/dev/null || { echo "self-test: a clean tree was refused"; return 1; }
  printf '#include "tools/b.h"\n' >"$tree/util/a.cpp"
  check "$tree" | grep -q 'util/a.cpp: includes tools/b.h' ||
    { echo "self-test: an upward include was let through"; return 1; }
  rm "$tree/util/a.cpp"
  printf '#include "util/c.h"\n' >"$tree/util/a.cpp"
  printf '#include "util/a.h"\n' >"$tree/util/c.cpp"
  check "$tree" | grep -q 'circle' || { echo "self-test: a circle was let through"; return 1; }
  echo "self-test: upward includes and circles are caught"
}

if [ "${1:-}" = --self-test ]; then
  self_test
else
  check "${1:-$(dirname "$0")/..}" && echo "layers: every include goes down or sideways, in no circle"
fi
