#!/usr/bin/env bash
# Runs among other users, other runs and file systems that lie, each case as
# ordinary users made by the test (4242 and 4343, both in group 100; as root
# with setpriv); races held still with strace's SIGSTOP at a system call,
# one group of cases a run:
#   swapped_or_planted_temporary_file: another user renames a file of his
#     over "temp.tf_" while the run is in its replacing stage, and a
#     "temp.tf_" he planted in a sticky folder: his text never reaches the
#     file, nor the file's his;
#   temporary_file_for_its_owner_alone: a "temp.tf_" left after a refused
#     run is for its owner alone (0600);
#   temporary_file_a_second_name: a "temp.tf_" that is a second name of
#     another file is refused;
#   runs_without_any_lock: no lock of any kind (ENOLCK, a preloaded shim): a
#     run that finds the "temp.tf_" of a run at work is refused, and no file
#     gets another's text;
#   chmod_that_keeps_nothing: and no unnamed files (ntfs-3g's defaults, the
#     shim): refused before the delete, also after a run killed there;
#   waits_behind_a_read_only_temporary_file: flock as NFS gives it (the
#     shim), and a current directory of mode 0300 or 0333: a run waits
#     behind another's read-only "temp.tf_" instead of failing at once;
#   readable_through_group_or_other_bits: a file the user may read only
#     through its group or "other" bits: patched, or refused with the file
#     untouched;
#   signals_in_the_replacing_stage: SIGHUP, SIGTERM or SIGQUIT there: acted
#     on after it, with the file whole.
# Skipped where it is not root or setpriv or strace is missing.
#   shared_machine_cases.sh SHIM BRIMZEL GROUP
set -u
shim=$(realpath "$1")
binary=$(realpath "$2") cases=$3
source "$(dirname "$0")/common.sh"
[ "$(id -u)" = 0 ] || skip "these cases need root, to become other users"
need setpriv strace
umask 022
alice=4242 bob=4343 group=100
make_work /tmp/bzshared.XXXXXX
chmod 0755 "$work"
cp "$binary" "$work/brimzel" && chmod 0755 "$work/brimzel"
cp "$shim" "$work/shim.so" && chmod 0755 "$work/shim.so"
as() {  # as UID COMMAND...: the user, in group 100 too
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --groups=$group "$@"
}
brimzel_as() {  # brimzel_as UID DIRECTORY ARGUMENTS...
  local user=$1 directory=$2
  shift 2
  (cd "$directory" && as "$user" env ${shim_mode:+LD_PRELOAD=$work/shim.so BRIMZEL_SHIM_MODE=$shim_mode} \
    "$work/brimzel" "$@" >/dev/null 2>&1)
}
# Lines of 80 bytes; `patched` differs in the first line.
make_text() {  # make_text FILE TAG
  awk -v tag="$2" 'BEGIN { printf "OLD1 %s\r\n", tag
    for (n = 0; n < 20000; ++n) printf "LINE %07d ..........................................................%s\r\n", n, tag }' >"$1"
}
make_text "$work/original" A
sed '1s/OLD1/NEW2/' "$work/original" >"$work/patched"
same() { cmp -s "$1" "$2"; }
fresh_directory() {  # fresh_directory PATH MODE OWNER:GROUP
  rm -rf "$1"
  mkdir -p "$1"
  chown "$3" "$1"
  chmod "$2" "$1"
}
# The run as UID in DIRECTORY under strace, stopped by SIGSTOP at the Nth
# CALL; sets `tracer` and, once stopped there, `program` (else empty).
start_stopped() {  # start_stopped UID DIRECTORY CALL N ARGUMENTS...
  local user=$1 directory=$2 call=$3 n=$4
  shift 4
  : >"$work/trace" && chmod 0666 "$work/trace"
  set -m
  # The shim goes to the program alone, not to strace.
  (cd "$directory" && exec setpriv --reuid="$user" --regid="$user" --groups=$group \
    strace ${shim_mode:+-E LD_PRELOAD=$work/shim.so -E BRIMZEL_SHIM_MODE=$shim_mode} \
    -f -o "$work/trace" -e trace="$call" -e inject="$call:signal=STOP:when=$n" \
    "$work/brimzel" "$@" >/dev/null 2>&1) &
  tracer=$!
  set +m
  program=""
  for _ in $(seq 1 1000); do
    if grep -q "stopped by SIGSTOP" "$work/trace" 2>/dev/null; then
      program=$(pgrep -P "$tracer" | head -1)
      return
    fi
    kill -0 "$tracer" 2>/dev/null || return
    sleep 0.01
  done
}
finish_stopped() {  # waits for the stopped run, its status in `status`
  [ -n "$program" ] && kill -CONT "$program"
  wait "$tracer" 2>/dev/null
  status=$?
}

shared=$work/shared own=$work/own

# Another user's file renamed over "temp.tf_" once the run is at its
# delete, in a group-shared folder.
swapped_or_planted_temporary_file() {
  shared=$work/shared
  fresh_directory "$shared" 2775 root:$group
  cp "$work/original" "$shared/DATA.TXT" && chown $alice:$alice "$shared/DATA.TXT"
  start_stopped $alice "$shared" unlink,unlinkat 1 DATA.TXT old1 new2
  if [ -z "$program" ]; then
    fail "the run never stopped at its delete"
  else
    as $bob sh -c "printf 'X\r\n' >'$shared/bob.txt' && mv -f '$shared/bob.txt' '$shared/temp.tf_'" ||
      fail "the other user could not rename his file over temp.tf_"
    finish_stopped
    case $status in
      0) same "$shared/DATA.TXT" "$work/patched" || fail "status 0, and the file holds $(head -c 20 "$shared/DATA.TXT" | od -c | head -1)" ;;
      *) fail "status $status after the swap" ;;
    esac
  fi
  # A "temp.tf_" planted by another user in a sticky folder, met by a user's
  # run and by root's.
  for user in $alice 0; do
    sticky=$work/sticky
    fresh_directory "$sticky" 1777 root:root
    cp "$work/original" "$sticky/DATA.TXT" && chown $user:$user "$sticky/DATA.TXT"
    as $bob sh -c "printf 'PLANTED\r\n' >'$sticky/temp.tf_' && chmod 0666 '$sticky/temp.tf_'"
    brimzel_as $user "$sticky" DATA.TXT old1 new2
    status=$?
    [ "$status" = 1 ] || fail "user $user: status $status with another user's temp.tf_ in a sticky folder"
    same "$sticky/DATA.TXT" "$work/original" || fail "user $user: the file changed with another user's temp.tf_"
    [ "$(cat "$sticky/temp.tf_")" = "$(printf 'PLANTED\r')" ] || fail "user $user: the planted temp.tf_ was written"
  done
}

# A refused run (the file is read-only, in a folder of the user's own)
# leaves temp.tf_ for its owner alone; so does one that finds a 0644 one.
temporary_file_for_its_owner_alone() {
  home=$work/home
  fresh_directory "$home" 0700 $alice:$alice
  cp "$work/original" "$home/DATA.TXT" && chown $alice:$alice "$home/DATA.TXT" && chmod 0400 "$home/DATA.TXT"
  fresh_directory "$shared" 2775 root:$group
  brimzel_as $alice "$shared" ../home/DATA.TXT old1 new2
  status=$?
  [ "$status" = 1 ] || fail "status $status for a read-only file"
  same "$shared/temp.tf_" "$work/patched" || fail "temp.tf_ does not hold the patched text"
  [ "$(stat -c %a:%u "$shared/temp.tf_")" = 600:$alice ] ||
    fail "temp.tf_ was left with mode and owner $(stat -c %a:%u "$shared/temp.tf_")"
  chmod 0644 "$shared/temp.tf_"
  brimzel_as $alice "$shared" ../home/DATA.TXT old1 new2
  [ "$(stat -c %a "$shared/temp.tf_")" = 600 ] || fail "an old 0644 temp.tf_ kept mode $(stat -c %a "$shared/temp.tf_")"
}

# "temp.tf_" a second name of another file of the user's.
temporary_file_a_second_name() {
  own=$work/own
  fresh_directory "$own" 0755 $alice:$alice
  cp "$work/original" "$own/DATA.TXT" && printf 'OTHER\r\n' >"$own/other.txt"
  chown $alice:$alice "$own/DATA.TXT" "$own/other.txt"
  ln "$own/other.txt" "$own/temp.tf_"
  brimzel_as $alice "$own" DATA.TXT old1 new2
  status=$?
  [ "$status" = 1 ] || fail "status $status with temp.tf_ a second name of another file"
  [ "$(cat "$own/other.txt")" = "$(printf 'OTHER\r')" ] || fail "the other file's text was replaced"
  same "$own/DATA.TXT" "$work/original" || fail "the file changed"
}

# No lock at all: run A held after writing its temp.tf_ (at its commit),
# run B on another file of the same length in the same folder. B must not
# share A's temp.tf_.
runs_without_any_lock() {
  shim_mode=nolock
  fresh_directory "$own" 0755 $alice:$alice
  cp "$work/original" "$own/ONE.TXT"
  make_text "$own/TWO.TXT" B
  chown $alice:$alice "$own/ONE.TXT" "$own/TWO.TXT"
  sed '1s/OLD1/NEW2/' "$own/TWO.TXT" >"$work/patched_two"
  cp "$own/TWO.TXT" "$work/original_two"
  start_stopped $alice "$own" fsync 2 ONE.TXT old1 new2
  a_tracer=$tracer a_program=$program
  if [ -z "$a_program" ]; then
    fail "run A never stopped at its commit"
  else
    rm -f "$work/refused"
    start_stopped $alice "$own" unlink,unlinkat 1 TWO.TXT old1 new2
    b_tracer=$tracer b_program=$program
    tracer=$a_tracer program=$a_program finish_stopped
    status_a=$status
    tracer=$b_tracer program=$b_program finish_stopped
    status_b=$status
    for run in "a one ONE.TXT patched original" "b two TWO.TXT patched_two original_two"; do
      read -r name _ file patched original <<<"$run"
      run_status=status_$name
      case ${!run_status} in
        0) same "$own/$file" "$work/$patched" || fail "run ${name^^} exited 0 with another text in $file" ;;
        1) same "$own/$file" "$work/$original" || same "$own/temp.tf_" "$work/$patched" ||
             fail "run ${name^^} exited 1 and its text is lost" ;;
        *) fail "run ${name^^} exited ${!run_status}" ;;
      esac
    done
    [ "$status_a" = 0 ] || fail "run A, the first, exited $status_a"
  fi
  # Six at once, as xargs -P6 starts them: each file its own text or unchanged.
  for round in 1 2 3; do
    fresh_directory "$own" 0755 $alice:$alice
    for n in 1 2 3 4 5 6; do make_text "$own/F$n.TXT" "$n"; cp "$own/F$n.TXT" "$work/F$n.original"; done
    chown $alice:$alice "$own"/F*.TXT
    printf '%s\n' 1 2 3 4 5 6 | (cd "$own" && as $alice env LD_PRELOAD="$work/shim.so" BRIMZEL_SHIM_MODE=nolock \
      xargs -P6 -I{} "$work/brimzel" F{}.TXT old1 new2 >/dev/null 2>&1)
    for n in 1 2 3 4 5 6; do
      sed '1s/OLD1/NEW2/' "$work/F$n.original" >"$work/F$n.patched"
      same "$own/F$n.TXT" "$work/F$n.patched" || same "$own/F$n.TXT" "$work/F$n.original" ||
        fail "round $round, F$n.TXT holds neither its text nor its patched text"
    done
  done
  shim_mode=""
}

# chmod that keeps nothing, no unnamed files: refused before the delete;
# a first run killed where the copy would be made, then the same again.
chmod_that_keeps_nothing() {
  shim_mode=ntfs
  fresh_directory "$own" 0755 $alice:$alice
  cp "$work/original" "$own/DATA.TXT" && chown $alice:$alice "$own/DATA.TXT"
  brimzel_as $alice "$own" DATA.TXT old1 new2
  status=$?
  [ "$status" = 1 ] || fail "status $status where the read-only mark cannot hold"
  same "$own/DATA.TXT" "$work/original" || fail "the file changed where the read-only mark cannot hold"
  rm -f "$own/temp.tf_"
  start_stopped $alice "$own" copy_file_range 1 DATA.TXT old1 new2
  [ -n "$program" ] && kill -KILL "$program"
  wait "$tracer" 2>/dev/null
  brimzel_as $alice "$own" DATA.TXT old1 new2
  same "$own/DATA.TXT" "$work/original" || same "$own/DATA.TXT" "$work/patched" ||
    same "$own/temp.tf_" "$work/patched" || fail "after a killed run and a second one, no whole text is left"
  shim_mode=""
}

# flock as NFS gives it: run B waits behind A's read-only temp.tf_.
# The same in a current directory of mode 0300 or 0333, without a shim.
waits_behind_a_read_only_temporary_file() {
  for setting in "nfs 0755" "local 0300" "local 0333"; do
    read -r kind mode <<<"$setting"
    [ "$kind" = nfs ] && shim_mode=nfs
    what="$kind, mode $mode"
    fresh_directory "$own" 0755 $alice:$alice
    cp "$work/original" "$own/ONE.TXT" && cp "$work/original" "$own/TWO.TXT"
    chown $alice:$alice "$own/ONE.TXT" "$own/TWO.TXT"
    chmod "$mode" "$own"
    brimzel_as $alice "$own" ONE.TXT old1 new2
    status=$?
    [ "$status" = 0 ] && same "$own/ONE.TXT" "$work/patched" || fail "$what: a single run exited $status, or did not patch"
    [ ! -e "$own/temp.tf_" ] || fail "$what: a single run left temp.tf_"
    cp "$work/original" "$own/ONE.TXT" && chown $alice:$alice "$own/ONE.TXT"
    start_stopped $alice "$own" unlink,unlinkat 1 ONE.TXT old1 new2
    if [ -z "$program" ]; then
      fail "$what: run A never stopped at its delete"
    else
      brimzel_as $alice "$own" TWO.TXT old1 new2 &
      b=$!
      sleep 1
      kill -0 "$b" 2>/dev/null || fail "$what: run B did not wait for run A"
      finish_stopped
      wait "$b"
      status_b=$?
      [ "$status" = 0 ] && [ "$status_b" = 0 ] || fail "$what: statuses $status and $status_b"
      same "$own/ONE.TXT" "$work/patched" && same "$own/TWO.TXT" "$work/patched" || fail "$what: not both patched"
    fi
    shim_mode=""
  done
}

# Readable to the user only through the group or the "other" bits of a
# file another user owns: patched, or refused with the file as it was.
readable_through_group_or_other_bits() {
  for mode in 0260 0206; do
    fresh_directory "$shared" 2775 root:$group
    cp "$work/original" "$shared/DATA.TXT" && chown $bob:$group "$shared/DATA.TXT" && chmod "$mode" "$shared/DATA.TXT"
    brimzel_as $alice "$shared" DATA.TXT old1 new2
    status=$?
    case $status in
      0) same "$shared/DATA.TXT" "$work/patched" || fail "mode $mode: status 0, not patched" ;;
      1) same "$shared/DATA.TXT" "$work/original" || fail "mode $mode: status 1 after the file was replaced or lost" ;;
      *) fail "mode $mode: status $status" ;;
    esac
  done
}

# A hang-up, termination or quit while the run is at its delete.
signals_in_the_replacing_stage() {
  for signal in HUP TERM QUIT; do
    fresh_directory "$own" 0755 $alice:$alice
    cp "$work/original" "$own/DATA.TXT" && chown $alice:$alice "$own/DATA.TXT"
    start_stopped $alice "$own" unlink,unlinkat 1 DATA.TXT old1 new2
    if [ -z "$program" ]; then
      fail "SIG$signal: the run never stopped at its delete"
      continue
    fi
    kill -"$signal" "$program"
    finish_stopped
    same "$own/DATA.TXT" "$work/patched" || fail "SIG$signal in the replacing stage left the file $( [ -e "$own/DATA.TXT" ] && echo incomplete || echo missing)"
    grep -q "killed by SIG$signal" "$work/trace" || fail "SIG$signal was not acted on after the stage"
  done
}
case $cases in
  swapped_or_planted_temporary_file | \
    temporary_file_for_its_owner_alone | \
    temporary_file_a_second_name | \
    runs_without_any_lock | \
    chmod_that_keeps_nothing | \
    waits_behind_a_read_only_temporary_file | \
    readable_through_group_or_other_bits | \
    signals_in_the_replacing_stage) "$cases" ;;
  *) echo "no group $cases" >&2; exit 2 ;;
esac
finish "shared machine cases: $cases"
