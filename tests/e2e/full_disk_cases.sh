#!/usr/bin/env bash
# Real full disks: a tiny tmpfs that fills while "temp.tf_" is written, and
# one that fills while the patched text is copied back. Mounted as root, or
# inside a user and mount namespace (unshare -rm) otherwise; exits 77
# (skipped) where neither is allowed.
#   full_disk_cases.sh BRIMZEL
set -u
binary=$(realpath "$1")
source "$(dirname "$0")/common.sh"

if [ "${BRIMZEL_IN_NAMESPACE:-}" != 1 ] && [ "$(id -u)" != 0 ]; then
  if unshare -rm true 2>/dev/null; then
    BRIMZEL_IN_NAMESPACE=1 exec unshare -rm bash "$0" "$@"
  fi
  skip "mounting a tmpfs needs root or unshare -rm, and neither is allowed here"
fi

make_work /tmp/bzfull.XXXXXX
base=$work small=$work/small
mkdir -p "$small" "$base/work"
at_exit 'umount "$small" 2>/dev/null'
mount -t tmpfs -o size=64k tmpfs "$small" 2>"$base/mount.err" ||
  skip "cannot mount a tmpfs: $(cat "$base/mount.err")"

check() {  # check WHAT CONDITION...
  local what=$1
  shift
  "$@" || fail "$what"
}
same() { cmp -s "$1" "$2"; }
differs() { ! cmp -s "$1" "$2"; }
starts() { [ -s "$1" ] && cmp -s -n "$(stat -c %s "$1")" "$1" "$2"; }
message() { printf 'Brimzel error...\r\n' | cmp -s - "$1"; }
original=$base/original patched=$base/patched
for ((i = 0; i < 1000; i++)); do printf 'LINE %04d OLD1 %s\r\n' $i XXXXXXXXXXXXXXXXXXXXXXXX; done >"$original"
sed 's/OLD1/NEW2/' "$original" >"$patched"  # 40 KB, more than half of 64 KiB

# 1. The disk fills while "temp.tf_" is written beside the named file.
cp "$original" "$small/data.txt"
(cd "$small" && "$binary" data.txt old1 new2) >"$base/console"
status=$?
check "full while writing: status $status, not 1" [ "$status" = 1 ]
check "full while writing: the console holds the message alone" message "$base/console"
check "full while writing: the named file changed" same "$small/data.txt" "$original"
check "full while writing: temp.tf_ is not the start of the patched text" starts "$small/temp.tf_" "$patched"
check "full while writing: temp.tf_ holds all the text, the disk never filled" differs "$small/temp.tf_" "$patched"
rm -f "$small"/*

# 2. The disk fills while the text is copied back: a second name keeps the
# file's blocks in use, so the copy finds no room, even after a delete.
cp "$original" "$small/data.txt"
ln "$small/data.txt" "$small/keep.txt"
(cd "$base/work" && "$binary" "$small/data.txt" old1 new2) >"$base/console"
status=$?
check "full while copying: status $status, not 1" [ "$status" = 1 ]
# The copy is made before the delete, so the disk fills with the file still
# there.
check "full while copying: the named file was deleted, or changed" same "$small/data.txt" "$original"
check "full while copying: the console holds the message alone" message "$base/console"
check "full while copying: temp.tf_ does not hold the whole patched text" same "$base/work/temp.tf_" "$patched"
check "full while copying: the other name of the file changed" same "$small/keep.txt" "$original"

finish "full disk cases"
