#!/usr/bin/env bash
# Runs every case of the end-to-end table that MS-DOS runs, all in one start
# of DOSBox, and leaves a verdict for each in WORK/verdicts/NAME:
#   run_table.sh BRIMZEL.COM RUN.COM CRITERR.COM TABLE WORK
# The cases live on a FAT floppy image (drive A:), one 8.3 folder each, so
# that attributes and 8.3 names are real; BRIMZEL.COM, RUN.COM and the
# tails, console output and statuses live on the host folder WORK/c (C:).
# RUN.COM hands BRIMZEL.COM each tail byte for byte and records the exit code
# and the break setting after the run (RUN.COM sets it on first). Two checks
# only DOS makes follow the table: a disk that fills while "temp.tf_" is
# written (a fresh 160 KiB floppy of its own as B:, since DOSBox's FAT driver
# damages an image once it is full), and the INT 24h handler's answer.
set -u
missing=""
for tool in dosbox mkfs.fat mcopy; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || missing+=" $tool"
done
if [ -n "$missing" ]; then
  echo "skipped: the DOS tests need$missing (Debian's dosbox, dosfstools and mtools)"
  [ "${BRIMZEL_REQUIRE_DOSBOX:-}" = 1 ] && exit 1
  exit 77
fi
PATH=$PATH:/usr/sbin

brimzel=$(realpath "$1") launcher=$(realpath "$2") critical=$(realpath "$3")
table=$(realpath "$4") work=$5
source "$(dirname "$0")/table_on_disk.sh"

rm -rf "$work"
mkdir -p "$work/c/OUT" "$work/verdicts" "$work/after" || exit 2
work=$(realpath "$work")
cp "$brimzel" "$work/c/BRIMZEL.COM"
cp "$launcher" "$work/c/RUN.COM"
cp "$critical" "$work/c/CRITERR.COM"
cases_image=$work/a.img
mkfs.fat -C "$cases_image" 1440 >/dev/null || exit 2
batch=$work/c/RUNALL.BAT tools=C: interpreter='Z:\COMMAND.COM'
printf '@ECHO OFF\r\n' >"$batch"
stage_cases "$table"
number=$(wc -l <"$work/folders")

# The disk fills: DATA.TXT takes more than half of a 160 KiB floppy.
full_image=$work/b.img
mkfs.fat -C "$full_image" 160 >/dev/null || exit 2
full_original=$work/full.original
full_patched=$work/full.patched
for ((i = 0; i < 1500; i++)); do printf 'LINE %04d OLD1 %s\r\n' $i XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX; done >"$full_original"
sed 's/OLD1/NEW2/' "$full_original" >"$full_patched"
mcopy -i "$full_image" "$full_original" ::/DATA.TXT
printf 'data.txt old1 new2' >"$work/c/OUT/FULL.TAI"
printf 'B:\r\nC:\RUN.COM C:\BRIMZEL.COM C:\OUT\FULL > C:\OUT\FULL.CON\r\n' >>"$batch"
printf 'C:\r\nC:\CRITERR.COM C:\OUT\CRIT.STA\r\n' >>"$batch"

cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=max
[dosbox]
memsize=16
[autoexec]
mount c "$work/c"
imgmount a "$cases_image" -t floppy
imgmount b "$full_image" -t floppy
c:
call RUNALL.BAT
exit
CONF
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TERM=dumb \
  timeout 240 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 </dev/null
echo "DOSBox ran $number cases (exit $?)"

judge_cases "$table"
failure_message=$'Brimzel error...\r\n'
full_verdict=()
mcopy -n -i "$full_image" ::/DATA.TXT "$work/full.data" 2>/dev/null
mcopy -n -i "$full_image" ::/TEMP.TF_ "$work/full.temporary" 2>/dev/null
[ "$(tr -d '\r' <"$work/c/OUT/FULL.STA" | cut -d' ' -f1)" = 1 ] || full_verdict+=("exit status not 1")
printf '%s' "$failure_message" >"$work/expected"
cmp -s "$work/c/OUT/FULL.CON" "$work/expected" || full_verdict+=("console is not the message alone")
cmp -s "$work/full.data" "$full_original" || full_verdict+=("DATA.TXT changed")
# The directory keeps TEMP.TF_, but after the disk filled DOSBox's FAT
# driver may have left its clusters unreadable: its bytes are checked only
# where they can be read back.
mdir -b -i "$full_image" ::/ 2>/dev/null | grep -q 'TEMP.TF_' || full_verdict+=("no TEMP.TF_ left")
cmp -s "$work/full.temporary" "$full_patched" && full_verdict+=("TEMP.TF_ holds all the text: the disk never filled")
cmp -s -n "$(stat -c %s "$work/full.temporary" 2>/dev/null || echo 0)" "$work/full.temporary" "$full_patched" ||
  full_verdict+=("TEMP.TF_ is not the start of the patched text")
verdict=("${full_verdict[@]}")
write_verdict disk_fills_while_writing_the_temporary_file \
  "$(stat -c %s "$work/full.temporary" 2>/dev/null || echo 0) bytes of TEMP.TF_ readable"

answer=$(tr -d '\r\n' <"$work/c/OUT/CRIT.STA" 2>/dev/null)
if [ "$answer" = 3 ]; then
  echo "ok critical_error_is_answered_as_failure"
else
  echo "FAIL critical_error_is_answered_as_failure: the handler answered '${answer:-nothing}', not 3 (fail)"
fi >"$work/verdicts/critical_error_is_answered_as_failure"

summarize_verdicts dos
