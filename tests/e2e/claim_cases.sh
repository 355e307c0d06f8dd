#!/usr/bin/env bash
# Runs that overlap or follow one another on one file, from different
# current directories, one group of cases a run:
#   waits_for_a_stopped_run: run A stopped just after it deleted the file:
#     run B, started from another directory, still waits a second later;
#     once A goes on, both patches are in the file, whole;
#   pairs_at_random_offsets: no patch and no text lost;
#   killed_with_runs_queued: run A killed at points of its replacing stage
#     while B, and then a third run, wait behind it: the whole text is still
#     on the disk, and no run exited 0 with less than the whole text;
#   copy_cut_short_stays_read_only: the same where no file can be made
#     without a name: the short copy stays read-only;
#   runs_without_locks: flock failing with ENOLCK, EOPNOTSUPP and ENOSYS:
#     the run works.
#   claim_cases.sh BRIMZEL GROUP
set -u
binary=$(realpath "$1") group=$2
source "$(dirname "$0")/common.sh"
need strace
make_work /tmp/bzclaim.XXXXXX
cd "$work" || exit 2
mkdir a b shared

# Lines of 80 bytes with both runs' tokens; `lines` of them. The last line
# is cut so that the text is not a whole number of blocks unless `exact`.
make_texts() {  # make_texts LINES
  awk -v lines="$1" 'BEGIN { for (n = 0; n < lines; ++n)
    printf "LINE %07d AAA BBB ......................................................\r\n", n }' >original
  sed 's/AAA/XXX/' original >patched_a
  sed 's/BBB/YYY/' original >patched_b
  sed 's/AAA/XXX/; s/BBB/YYY/' original >patched_both
}
is_one_of() {  # is_one_of FILE CANDIDATE...
  local file=$1
  shift
  [ -f "$file" ] || return 1
  for candidate; do cmp -s "$file" "$candidate" && return 0; done
  return 1
}
run_a() { (cd a && exec "$binary" ../shared/F.TXT aaa xxx >/dev/null 2>&1); }
run_b() { (cd "${1:-b}" && exec "$binary" ../shared/F.TXT bbb yyy >/dev/null 2>&1); }
# Run A under strace, stopped by SIGSTOP at the Nth call of CALL; sets
# `tracer` and, once strace has seen the program stop there, `program`
# (else empty). A traced program's state shows every stop of the trace, so
# strace's own account says when the stop is the injected one. Run A gets a
# process group of its own (set -m), so that the stop and the signals the
# kernel sends a group with a stopped member (SIGHUP, when the group has no
# parent in its session, as under CTest) stay with it.
start_stopped_a() {  # start_stopped_a CALL N
  rm -f trace.a
  set -m
  (cd a && exec strace -f -o ../trace.a -e trace="$1${also_traced:-}" ${also_injected:-} \
    -e inject="$1:signal=STOP:when=$2" "$binary" ../shared/F.TXT aaa xxx >/dev/null 2>&1) &
  tracer=$!
  set +m
  program=""
  for _ in $(seq 1 1000); do
    if grep -q -e "stopped by SIGSTOP" trace.a 2>/dev/null; then
      program=$(pgrep -P "$tracer" | head -1)
      return
    fi
    kill -0 "$tracer" 2>/dev/null || return
    sleep 0.01
  done
}
fresh() { rm -f a/* b/* shared/*; cp original shared/F.TXT; }

# A stopped just after deleting the file; B from another directory waits.
waits_for_a_stopped_run() {
  make_texts 30000
  fresh
  start_stopped_a unlink,unlinkat 1
  if [ -z "$program" ]; then
    fail "run A never stopped at its delete"
  else
    run_b &
    b=$!
    sleep 1
    kill -0 "$b" 2>/dev/null || fail "run B did not wait for run A"
    kill -CONT "$program"
    wait "$tracer"
    status_a=$?
    wait "$b"
    status_b=$?
    [ "$status_a" = 0 ] && [ "$status_b" = 0 ] || fail "stopped A: statuses $status_a and $status_b"
    is_one_of shared/F.TXT patched_both || fail "stopped A: the file does not hold both patches"
  fi

}
# Pairs at random offsets, each from its own directory.
pairs_at_random_offsets() {
  make_texts 30000
  lost=0
  for trial in $(seq 1 30); do
    fresh
    run_a &
    a_run=$!
    sleep "0.0$((RANDOM % 10))"
    run_b
    status_b=$?
    wait "$a_run"
    status_a=$?
    if [ "$status_a" != 0 ] || [ "$status_b" != 0 ] || ! is_one_of shared/F.TXT patched_both; then
      lost=$((lost + 1))
    fi
  done
  [ "$lost" = 0 ] || fail "$lost of 30 pairs at random offsets lost a patch or the text"

}
# B queued in directory $1 behind the stopped A, then A killed: B's exit
# status in status_b.
kill_a_with_b_queued_in() {
  run_b "$1" &
  local b=$!
  sleep 0.3
  kill -KILL "$program"
  wait "$tracer" 2>/dev/null
  wait "$b"
  status_b=$?
}

# A killed in its replacing stage while B (from A's directory or from
# another) and then a third run wait:
# the text whole on the disk, in the file or in a "temp.tf_", and no run
# that exited 0 left less than a whole text. For a text of whole blocks and
# one with a short last block (5 MiB: more than one step of the copy), and
# at each point: the start and the middle of the copy (made without a name
# before the delete), the commit of its bytes, the read-only mark, the
# delete, the link of the copy, the commit of its entry, the end of the mark
# and the final delete.
killed_with_runs_queued() {
  kill_points=("pread64 1" "pread64 2" "fsync 3" "chmod 1" "unlink,unlinkat 1" "linkat 2"
               "fsync 4" "chmod 2" "unlink,unlinkat 2")
  for lines in 65536 65539; do
    make_texts "$lines"
    for point in "${kill_points[@]}"; do
     for queued in a b; do
      read -r call n <<<"$point"
      fresh
      start_stopped_a "$call" "$n"
      if [ -z "$program" ]; then
        fail "$lines lines: run A never reached $call #$n"
        wait
        continue
      fi
      kill_a_with_b_queued_in "$queued"
      (cd a && "$binary" ../shared/F.TXT aaa xxx >/dev/null 2>&1)
      status_third=$?
      what="$lines lines, B in $queued, A killed at $call #$n"
      is_one_of shared/F.TXT original patched_a patched_b patched_both ||
        is_one_of a/temp.tf_ patched_a patched_both || fail "$what: the whole text is nowhere"
      if [ "$status_b" = 0 ]; then
        [ "$queued" = b ] && [ -f b/temp.tf_ ] && fail "$what: B exited 0 and left its temp.tf_"
        is_one_of shared/F.TXT patched_b patched_both || fail "$what: B exited 0 without the whole text"
      fi
      if [ "$status_third" = 0 ]; then
        is_one_of shared/F.TXT patched_a patched_both || fail "$what: the third run exited 0 without the whole text"
      fi
     done
    done
  done

}
# The same where the file system makes no file without a name
# (O_TMPFILE refused), so that the copy is made under the name: A killed in
# the middle of the copy leaves a short file, which stays read-only, so that
# no later run deletes it as the named file.
copy_cut_short_stays_read_only() {
  make_texts 65536
  fresh
  (cd a && strace -o ../trace.reference -e trace=openat "$binary" ../shared/F.TXT aaa xxx >/dev/null 2>&1)
  unnamed_open=$(grep -n 'O_TMPFILE' trace.reference | head -1 | cut -d: -f1)
  if [ -z "$unnamed_open" ]; then
    fail "the copy back is never made without a name"
  else
    also_traced=,openat also_injected="-e inject=openat:error=EOPNOTSUPP:when=$unnamed_open"
    for queued in a b; do
      fresh
      start_stopped_a copy_file_range 2
      if [ -z "$program" ]; then
        fail "without unnamed files: run A never reached the middle of its copy"
        wait
        continue
      fi
      grep -q 'O_TMPFILE.*(INJECTED)' trace.a || fail "without unnamed files: O_TMPFILE was not refused"
      kill_a_with_b_queued_in "$queued"
      what="without unnamed files, B in $queued"
      [ -z "$(find shared -name F.TXT -perm /0222)" ] ||
        is_one_of shared/F.TXT original patched_a patched_b patched_both ||
        fail "$what: the short copy is not read-only"
      (cd a && "$binary" ../shared/F.TXT aaa xxx >/dev/null 2>&1)
      status_third=$?
      is_one_of a/temp.tf_ patched_a || fail "$what: the whole text is nowhere"
      [ "$status_b" != 0 ] || fail "$what: B exited 0 after a short copy"
      [ "$status_third" != 0 ] || fail "$what: the third run exited 0 after a short copy"
    done
    also_traced="" also_injected=""
  fi

}
# Where the file system has no locks, the run goes on without them.
runs_without_locks() {
  make_texts 100
  for error in ENOLCK EOPNOTSUPP ENOSYS; do
    fresh
    (cd a && strace -f -o ../trace -e trace=flock -e inject=flock:error=$error "$binary" ../shared/F.TXT aaa xxx >/dev/null 2>&1)
    status=$?
    grep -q "(INJECTED)" trace || fail "flock never failed with $error"
    [ "$status" = 0 ] && is_one_of shared/F.TXT patched_a || fail "flock failing with $error: status $status"
    [ ! -e a/temp.tf_ ] || fail "flock failing with $error: temp.tf_ is left"
  done

}
case $group in
  waits_for_a_stopped_run | pairs_at_random_offsets | killed_with_runs_queued | \
    copy_cut_short_stays_read_only | runs_without_locks) "$group" ;;
  *) echo "no group $group" >&2; exit 2 ;;
esac
finish "claim cases: $group"
