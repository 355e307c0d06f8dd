#!/usr/bin/env bash
# What a 32-bit program without 64-bit file offsets and times cannot do: a
# file dated after 2038 (its stat fails with EOVERFLOW) and a file past
# 2 GiB (its open fails so). The big one is 2.2 GB of CR LF lines with a
# match on each, made fast by yes rather than line by line, patched, and
# compared in full with the text it must become.
#   [BRIMZEL_RUNNER=...] [BRIMZEL_WORK_TEMPLATE=...] beyond_32_bits.sh BRIMZEL
set -u
binary=$(realpath "$1")
source "$(dirname "$0")/common.sh"
make_work "${BRIMZEL_WORK_TEMPLATE:-/tmp/bz.XXXXXX}"
read -ra runner <<<"${BRIMZEL_RUNNER:-}"

# Patches NAME in the work folder: exit 0, nothing printed, no temp.tf_.
patches() {  # patches NAME
  local console status
  console=$(cd "$work" && "${runner[@]}" "$binary" "$1" old1 new2 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "exit status $status"
  [ -z "$console" ] || fail "printed: $console"
  [ ! -e "$work/temp.tf_" ] || fail "temp.tf_ is left"
}

case_name=dated_after_2038
printf 'OLD1 X\r\n' >"$work/LATE.TXT"
touch -d '2040-01-01 00:00:00 UTC' "$work/LATE.TXT"
patches LATE.TXT
cmp -s "$work/LATE.TXT" <(printf 'NEW2 X\r\n') || fail "LATE.TXT is not the patched text"
rm -f "$work/LATE.TXT"

case_name=file_of_2_2_gb
# 50 bytes a line, CR LF included (yes adds the LF), 44,000,000 lines.
size=2200000000
text_of() { yes "$(printf '%s %043d\r' "$1" 7)" | head -c "$size"; }
free=$(df -P -B1 "$work" | awk 'NR == 2 { print $4 }')
[ "$failures" = 0 ] || finish
[ "$free" -ge $((3 * size)) ] || skip "$work has $free bytes free, the case needs $((3 * size))"
text_of OLD1 >"$work/BIG.TXT"
if [ "$(stat -c %s "$work/BIG.TXT")" != "$size" ]; then
  fail "the file was not made whole"
else
  patches BIG.TXT
  [ "$(stat -c %s "$work/BIG.TXT")" = "$size" ] || fail "BIG.TXT is $(stat -c %s "$work/BIG.TXT") bytes, not $size"
  cmp "$work/BIG.TXT" <(text_of NEW2) || fail "BIG.TXT is not the patched text"
fi

case_name=""
finish "a file dated 2040 and one of $size bytes patched"
