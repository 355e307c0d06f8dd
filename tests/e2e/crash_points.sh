#!/usr/bin/env bash
# The real program, stopped at every system call it makes, with strace, one
# group of cases a run:
#   killed_at_each_call: killed (SIGKILL) at each call, one run for each
#     call and each time it is made: the named file holds the original or
#     the whole patched text, or "temp.tf_" holds the whole patched text;
#   each_call_failed: each call made after the program's own start failed
#     with EIO, then with ENOSPC: the run prints the message and exits 1
#     with the text whole, or it succeeds (a call failed after the copy is
#     committed may leave a "temp.tf_" of the same text);
#   syncs_in_order: the order of a real run's syncs: "temp.tf_" and its
#     directory entry are on the disk before the named file is deleted, and
#     the copy and its directory entry before "temp.tf_" is deleted.
# Every run works in one directory, so a claim left behind by a killed run
# would stop the next one: each run has a time limit.
#   crash_points.sh BRIMZEL GROUP
set -u
binary=$(realpath "$1") group=$2
source "$(dirname "$0")/common.sh"
need strace
make_work /tmp/bzcrash.XXXXXX
cd "$work" || exit 2
mkdir run reference
message=$(printf 'Brimzel error...\r\n' | od -An -tx1 | tr -d ' \n')

# Several read and write blocks and more than one step of the copy back, so
# that the calls of both threads, and those in the middle of each file, are
# stopped too. The named file sits in a directory of its own, so that its
# directory is not the one that holds "temp.tf_".
awk 'BEGIN { for (n = 0; n < 70000; ++n)
  printf "LINE %07d %s ..................................................\r\n", n, (n % 8 ? "KEEP" : "OLD1") }' >original
sed 's/OLD1/NEW2/' original >patched
cmp -s original patched && { echo "the fixture has nothing to patch"; exit 2; }

fresh_run_directory() {
  find run -mindepth 1 -delete
  mkdir run/sub
  cp original run/sub/data.txt
}

# One run of the program under strace; its exit status, console and trace
# are kept. Started from inside run/, where "temp.tf_" goes.
traced_run() {  # traced_run STRACE-OPTIONS...
  (cd run && exec timeout -s KILL 60 strace -f -o ../trace "$@" "$binary" sub/data.txt old1 new2 >../console 2>/dev/null)
  echo $?
}

same_as() { [ -f "$1" ] && cmp -s "$1" "$2"; }
# Unless the call failed was the message's own write, which the program
# does not report.
console_is_message() {
  [ "$(od -An -tx1 <console | tr -d ' \n')" = "$message" ] ||
    { [ ! -s console ] && grep -q 'write(1, "Brimzel error.*(INJECTED)' trace; }
}
text_is_whole() {
  same_as run/sub/data.txt original || same_as run/sub/data.txt patched || same_as run/temp.tf_ patched
}
truly_succeeded() {
  same_as run/sub/data.txt patched && [ ! -e run/temp.tf_ ] && [ ! -s console ]
}

# The reference run: which calls the program makes, how often, and how many
# of each come before its own start (the dynamic loader's and the C
# library's), which are killed but not failed.
calls_of() { sed -n 's/^\([a-z_0-9]*\)(.*/\1/p' "$@"; }
declare -A before_start
reference_run() {
  local main_trace
  fresh_run_directory
  (cd run && strace -ff -o ../reference/trace "$binary" sub/data.txt old1 new2)
  truly_succeeded || fail "the reference run did not succeed"
  main_trace=$(grep -l '^execve(' reference/trace.*)
  [ "$(ls reference | wc -l)" -ge 2 ] || fail "the reference run had no second thread"
  mapfile -t all_calls < <(calls_of reference/trace.* | sort | uniq -c | awk '{ print $2 " " $1 }')
  while read -r count name; do before_start[$name]=$count; done < <(
    sed -n '/^rt_sigaction(SIGPIPE/q;p' "$main_trace" | calls_of /dev/stdin | sort | uniq -c)
}

killed_at_each_call() {
  local entry name total n status kills=0
  reference_run
  for entry in "${all_calls[@]}"; do
    read -r name total <<<"$entry"
    for n in $(seq 1 "$total"); do
      fresh_run_directory
      status=$(traced_run -e trace="$name" -e inject="$name:signal=KILL:when=$n")
      if grep -q 'killed by SIGKILL' trace; then
        kills=$((kills + 1))
        [ "$status" = 137 ] || fail "killed at $name #$n: status $status"
        text_is_whole || fail "killed at $name #$n: the text is not whole"
      else
        [ "$status" = 0 ] && truly_succeeded || fail "$name #$n was not killed, yet the run did not succeed"
      fi
    done
  done
  echo "$kills runs killed at a call (${#all_calls[@]} kinds of call)"
  [ "$kills" -gt 0 ] || fail "strace killed no run"
}

each_call_failed() {
  local entry name total n error status errors=0 injected_errors=0
  reference_run
  for entry in "${all_calls[@]}"; do
    read -r name total <<<"$entry"
    # Killed only: the process's start and end, futex, whose failure the C
    # library takes as its own fault and never hands back, and brk, which
    # the kernel never fails with an error number (it returns the old
    # break; an injected one is read as an address).
    case $name in
      execve | exit | exit_group | futex | brk | rseq | set_robust_list | set_tid_address | arch_prctl) continue ;;
    esac
    for n in $(seq $((${before_start[$name]:-0} + 1)) "$total"); do
      for error in EIO ENOSPC; do
        fresh_run_directory
        status=$(traced_run -e trace="$name" -e inject="$name:error=$error:when=$n")
        errors=$((errors + 1))
        grep -q '(INJECTED)' trace && injected_errors=$((injected_errors + 1))
        case $status in
          # Failed once the file is replaced and committed: a success, which
          # may leave a "temp.tf_" of the same text.
          0) same_as run/sub/data.txt patched && [ ! -s console ] &&
               { [ ! -e run/temp.tf_ ] || same_as run/temp.tf_ patched; } ||
               fail "$name #$n failed with $error: status 0, yet not patched" ;;
          1) console_is_message || fail "$name #$n failed with $error: the console is not the message"
             text_is_whole || fail "$name #$n failed with $error: the text is not whole" ;;
          *) fail "$name #$n failed with $error: status $status" ;;
        esac
      done
    done
  done
  echo "$errors runs with a call failed ($injected_errors of them reached it)"
  [ "$injected_errors" -gt 0 ] || fail "strace failed no call"
}

# The syncs of a real run, with each descriptor's path (-y).
syncs_in_order() {
  local status here point
  fresh_run_directory
  status=$(traced_run -y -e trace=openat,fsync,fdatasync,unlink,unlinkat,linkat)
  [ "$status" = 0 ] && truly_succeeded || fail "the traced run did not succeed"
  here=$(realpath run)
  first_sync_of() { grep -n -F "fsync(" trace | grep -F "<$1>)" | head -1 | cut -d: -f1; }
  temporary_synced=$(first_sync_of "$here/temp.tf_")
  temporary_entry_synced=$(first_sync_of "$here")
  named_deleted=$(grep -n -E 'unlink(at)?\(.*"(sub/data\.txt|'"$here"'/sub/data\.txt)"' trace | head -1 | cut -d: -f1)
  # The copy is made without a name in sub, which strace shows as "#INODE".
  copy_synced=$(grep -n -F "fsync(" trace | grep -F "<$here/sub/#" | head -1 | cut -d: -f1)
  copy_named=$(grep -n -E 'linkat\(.*"(sub/data\.txt|'"$here"'/sub/data\.txt)".*= 0' trace | head -1 | cut -d: -f1)
  copy_entry_synced=$(grep -n -F "fsync(" trace | grep -F "<$here/sub>)" | cut -d: -f1 |
    while read -r line; do [ "$line" -gt "${copy_named:-0}" ] && echo "$line" && break; done)
  temporary_deleted=$(grep -n -E 'unlink(at)?\(.*temp\.tf_"' trace | tail -1 | cut -d: -f1)
  for point in temporary_synced temporary_entry_synced named_deleted copy_synced copy_named copy_entry_synced temporary_deleted; do
    [ -n "${!point}" ] || { fail "the trace has no $point"; continue; }
  done
  in_order() { [ -n "$1" ] && [ -n "$2" ] && [ "$1" -lt "$2" ]; }
  in_order "${temporary_synced:-}" "${named_deleted:-}" || fail "temp.tf_ is not synced before the named file is deleted"
  in_order "${temporary_entry_synced:-}" "${named_deleted:-}" || fail "temp.tf_'s directory entry is not synced before the named file is deleted"
  in_order "${copy_synced:-}" "${named_deleted:-}" || fail "the copy is not synced before the named file is deleted"
  in_order "${named_deleted:-}" "${copy_named:-}" || fail "the copy is named before the named file is deleted"
  in_order "${copy_entry_synced:-}" "${temporary_deleted:-}" || fail "the copy's directory entry is not synced before temp.tf_ is deleted"
}

case $group in
  killed_at_each_call | each_call_failed | syncs_in_order) "$group" ;;
  *) echo "no group $group" >&2; exit 2 ;;
esac
finish "crash points: $group"
