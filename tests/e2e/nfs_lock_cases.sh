#!/usr/bin/env bash
# A file system whose flock needs a descriptor open for writing, as Linux's
# NFS client's does (a preloaded shim gives EBADF otherwise): one run works
# and leaves nothing behind, and eight runs at once in one directory still
# take turns and patch every file exactly (concurrent_runs.sh, without its
# runs from eight directories).
#   nfs_lock_cases.sh SHIM BRIMZEL
set -u
shim=$(realpath "$1")
binary=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
make_work /tmp/bznfs.XXXXXX
runner="env LD_PRELOAD=$shim BRIMZEL_SHIM_LOG=$work/refused"

mkdir "$work/run"
printf 'OLD1 A\r\nB OLD1\r\n' >"$work/run/data.txt"
(cd "$work/run" && $runner "$binary" data.txt old1 new2)
status=$?
[ -s "$work/refused" ] || fail "the shim never refused a flock"
[ "$status" = 0 ] || fail "a single run exited $status"
printf 'NEW2 A\r\nB NEW2\r\n' | cmp -s - "$work/run/data.txt" || fail "a single run did not patch the file"
[ -z "$(ls -A "$work/run" | grep -v -x data.txt)" ] || fail "a single run left $(ls -A "$work/run")"

# Only the current directory is held there (through "temp.tf_"), so runs
# from different directories do not take turns: the manual says so.
bash "$here/concurrent_runs.sh" --runner "$runner" --rounds 3 --size $((1 << 20)) --one-directory "$binary" ||
  fail "runs at once with flock refused"

finish "nfs lock cases"
