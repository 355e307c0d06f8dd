#!/usr/bin/env bash
# The copy made before the delete is checked against what the pass wrote,
# not against "temp.tf_" as it is when it is copied: the run is held (strace's
# SIGSTOP) where it is about to make the copy, "temp.tf_" is changed there,
# as a file system that lies or another program would change it, and the run
# must then fail with the file untouched. Each change on a text of several
# of the copy's pieces with a last piece short of a whole one: a byte at the
# start, in a later piece and the very last byte changed in place, the text
# cut short by a byte, and a byte added. Left alone, the same run patches
# the file.
# Exits 77 (skipped) where strace is missing.
#   copy_check_cases.sh BRIMZEL
set -u
binary=$(realpath "$1")
if ! command -v strace >/dev/null; then
  echo "skipped: these cases need strace"
  exit 77
fi
work=$(mktemp -d /tmp/bzcheck.XXXXXX) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# 990,004 bytes, OLD1 in the first line: several pieces of the copy, and a
# length that is no multiple of the digest's block.
awk 'BEGIN { printf "OLD1"; for (n = 0; n < 94; ++n) printf "."; printf "\r\n"
  for (n = 1; n < 10000; ++n) printf "LINE %07d ....................................................................................\r\n", n
  printf "Z\r\n" }' >original
sed '1s/OLD1/NEW2/' original >patched
size=$(stat -c %s original)
[ "$size" = 990004 ] || { echo "FAIL the text is $size bytes"; exit 1; }

# Which of the run's openat calls makes the copy without a name.
cp original F.TXT
strace -f -o trace -e trace=openat "$binary" F.TXT old1 new2 >/dev/null 2>&1
copy_open=$(grep -n 'O_TMPFILE' trace | head -1 | cut -d: -f1)
cmp -s F.TXT patched || fail "an untraced run did not patch the file"
if [ -z "$copy_open" ]; then
  echo "FAIL the copy is never made without a name"
  exit 1
fi

# The run held where it makes the copy, CHANGE done to temp.tf_ there, then
# the run let go; its exit status in `status`.
run_with_change() {  # run_with_change CHANGE...
  rm -f F.TXT temp.tf_ trace
  cp original F.TXT
  : >trace
  set -m
  strace -f -o trace -e trace=openat -e inject="openat:signal=STOP:when=$copy_open" \
    "$binary" F.TXT old1 new2 >/dev/null 2>&1 &
  local tracer=$!
  set +m
  local program=""
  for _ in $(seq 1 1000); do
    if grep -q "stopped by SIGSTOP" trace 2>/dev/null; then
      program=$(pgrep -P "$tracer" | head -1)
      break
    fi
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.01
  done
  if [ -z "$program" ]; then
    fail "$*: the run was never held at its copy"
    wait "$tracer"
    status=none
    return
  fi
  cmp -s temp.tf_ patched || fail "$*: temp.tf_ was not the whole patched text at the copy"
  "$@"
  kill -CONT "$program"
  wait "$tracer"
  status=$?
}
change_byte() {  # change_byte OFFSET
  printf '#' | dd of=temp.tf_ bs=1 seek="$1" conv=notrunc status=none
}

run_with_change true
if [ "$status" != 0 ] || ! cmp -s F.TXT patched; then
  fail "left alone: exit $status, the file not patched"
fi

for change in "change_byte 0" "change_byte 700001" "change_byte $((size - 1))" \
              "truncate -s $((size - 1)) temp.tf_" "truncate -s $((size + 1)) temp.tf_"; do
  # shellcheck disable=SC2086 # the change is a command and its arguments
  run_with_change $change
  [ "$status" = 1 ] || fail "$change: exit $status, not 1"
  cmp -s F.TXT original || fail "$change: the file is not the original"
done

[ "$failures" = 0 ] && echo "all copy check cases passed"
[ "$failures" = 0 ]
