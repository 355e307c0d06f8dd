#!/usr/bin/env bash
# What only a POSIX process shows: the tail built from separate arguments,
# and a console that is closed or a pipe nobody reads.
#   posix_process_cases.sh BRIMZEL
set -u
binary=$(realpath "$1")
source "$(dirname "$0")/common.sh"
make_work
cd "$work" || exit 2
check() {  # check WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: got [$3], expected [$2]"
}
contents() { od -An -c "$1" | tr -s ' \n' ' '; }

printf 'AXXB\r\n' >data.txt
"$binary" data.txt xx "y  "
check "blanks inside an argument are kept" "$(printf 'AY B\r\n' | od -An -c | tr -s ' \n' ' ')" "$(contents data.txt)"

printf 'AXB\r\n' >data.txt
"$binary" data.txt "" x
check "an empty argument makes an empty field" "$(printf 'AXB\r\n' | od -An -c | tr -s ' \n' ' ')" "$(contents data.txt)"
check "no temporary file is left" "" "$(ls temp.tf_ 2>/dev/null)"

"$binary" missing.txt a b >&-
check "status with standard output closed" 1 $?

{ sleep 0.3; exec "$binary" missing.txt a b; } | true
check "status with nobody reading the pipe" 1 "${PIPESTATUS[0]}"

finish "posix process cases"
