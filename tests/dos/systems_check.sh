#!/usr/bin/env bash
# The check of a DOS systems folder against tests/dos/systems.sha256: a file
# that differs is refused by name, a needed folder's missing file is a skip
# naming it, and a file of a folder the run does not need may be missing.
set -u
source "$(dirname "$0")/real_dos.sh"
make_work

# Runs the check in a subshell (it exits): its status and what it said.
check() {  # check FOLDER NEEDED...
  output=$(unset BRIMZEL_REQUIRE_ALL; check_dos_systems "$@" 2>&1) && status=0 || status=$?
}

# The known names of svardos/ with other bytes, and one of freedos/ changed.
mkdir -p "$work/other/svardos" "$work/bad/freedos"
while read -r hash path; do
  case $path in svardos/*) printf 'stand-in' >"$work/other/$path" ;; esac
done < <(grep -v '^#' "$known_systems")
printf 'not the kernel' >"$work/bad/freedos/KERNEL.SYS"

check "$work/bad" freedos
[ "$status" = 1 ] || fail "a changed file: status $status, expected 1"
[[ $output == *"not the ones tests/dos/systems.sha256 lists: freedos/KERNEL.SYS" ]] ||
  fail "a changed file is not named: $output"

check "$work/bad" svardos
[ "$status" = 1 ] || fail "a changed file of a folder not needed: status $status, expected 1"

check "$work/other" svardos
[ "$status" = 1 ] && [[ $output == *"svardos/COMMAND.COM svardos/KERNEL.SYS" ]] ||
  fail "files with other bytes under the right names pass: $status, $output"

rm -rf "$work/other/svardos"
check "$work/other" freedos
[ "$status" = 77 ] || fail "a missing folder: status $status, expected 77 (skipped)"
[[ $output == *"lacks freedos/BOOT12.BIN freedos/COMMAND.COM freedos/KERNEL.SYS" ]] ||
  fail "the missing files are not named: $output"
output=$(BRIMZEL_REQUIRE_ALL=1 check_dos_systems "$work/other" freedos 2>&1) && status=0 || status=$?
[ "$status" = 1 ] || fail "a missing folder with BRIMZEL_REQUIRE_ALL=1: status $status, expected 1"

check "$work/other"
[ "$status" = 0 ] || fail "nothing needed, nothing there: status $status: $output"

# The real folder, where there is one, passes.
if [ -n "${BRIMZEL_DOS_SYSTEMS:-}" ] && [ -d "$BRIMZEL_DOS_SYSTEMS" ]; then
  check "$BRIMZEL_DOS_SYSTEMS" freedos svardos svardos-pkg msdos4m
  [ "$status" = 0 ] || fail "$BRIMZEL_DOS_SYSTEMS is refused: $output"
fi
finish "the checks of a DOS systems folder"
