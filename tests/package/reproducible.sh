#!/usr/bin/env bash
# Builds the project again in a second folder, configured as the first, and
# checks that each package is the same, byte for byte, as the first build's:
#   reproducible.sh SOURCE FIRST AGAIN MADE PATTERN... -- CMAKE_OPTION...
# MADE is where the packages lie in a build folder (CPack puts the second
# build's there too); each PATTERN must name at least one of the first's.
set -u
source_dir=$1 first=$2 again=$3 made=$4
shift 4
patterns=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do patterns+=("$1"); shift; done
shift
source "$(dirname "$0")/common.sh"

# The same commit has the same date, even where the first build took it
# from the clock (no git, no SOURCE_DATE_EPOCH).
epoch=$(sed -n 's/^BRIMZEL_SOURCE_DATE_EPOCH:INTERNAL=//p' "$first/CMakeCache.txt")
[ -n "$epoch" ] || { fail "the first build has no date"; finish; }
export SOURCE_DATE_EPOCH=$epoch
rm -rf "$again"
cmake -S "$source_dir" -B "$again" "$@" >"$again.log" 2>&1 &&
  cmake --build "$again" >>"$again.log" 2>&1 ||
  { cat "$again.log"; fail "the second build failed"; finish; }
if [ -f "$again/CPackConfig.cmake" ]; then
  (cd "$again" && cpack -B "$again/$made" >>"$again.log" 2>&1) ||
    { cat "$again.log"; fail "the second build's packages were not made"; finish; }
fi

for pattern in "${patterns[@]}"; do
  found=0
  for package in "$first/$made"/$pattern; do
    [ -f "$package" ] || continue
    found=1
    name=${package#"$first/$made/"}
    if cmp "$package" "$again/$made/$name"; then
      echo "same: $name ($(stat -c %s "$package") bytes)"
    else
      fail "$name differs between the two builds"
    fi
  done
  [ "$found" = 1 ] || fail "the first build has no $made/$pattern"
done
finish
