#!/usr/bin/env bash
# Runs every case of the end-to-end table that MS-DOS runs, all in one start
# of DOSBox, and leaves a verdict for each in WORK/verdicts/NAME:
#   run_table.sh BRIMZEL.COM RUN.COM CRITERR.COM TABLE WORK
# The cases live on a FAT floppy image (drive A:), one 8.3 folder each, so
# that attributes and 8.3 names are real; BRIMZEL.COM, RUN.COM and the
# tails, console output and statuses live on the host folder WORK/c (C:).
# RUN.COM hands BRIMZEL.COM each tail byte for byte and records the exit code
# and the break setting after the run (RUN.COM sets it on first). Three
# checks only DOS makes follow the table: a disk that fills while "temp.tf_"
# is written (a fresh 160 KiB floppy of its own as B:, since DOSBox's FAT
# driver damages an image once it is full), the INT 24h handler's answers,
# and a run with too little memory for the buffers past the program's block.
set -u
source "$(dirname "$0")/../e2e/common.sh"
missing=$(missing_tools dosbox mkfs.fat mcopy)
[ -z "$missing" ] || skip "the DOS tests need$missing (Debian's dosbox, dosfstools and mtools)"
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
stage_cases "$table" || exit 2
number=$(wc -l <"$work/folders")

# The disk fills: DATA.TXT takes more than half of a 160 KiB floppy.
full_image=$work/b.img
mkfs.fat -C "$full_image" 160 >/dev/null || exit 2
full_original=$work/full.original
full_patched=$work/full.patched
make_text_pair 1500 54 "$full_original" "$full_patched"
mcopy -i "$full_image" "$full_original" ::/DATA.TXT
printf 'data.txt old1 new2' >"$work/c/OUT/FULL.TAI"
printf 'B:\r\nC:\RUN.COM C:\BRIMZEL.COM C:\OUT\FULL > C:\OUT\FULL.CON\r\n' >>"$batch"
printf 'C:\r\nC:\CRITERR.COM C:\OUT\CRIT.STA\r\n' >>"$batch"

# Too little memory for the large buffers past the program's own 64 KiB:
# with 120 KiB left to it the program's request for 64 KiB more fails, and
# a file of many 4 KiB blocks goes through the buffers in its own segment.
low=$work/c/LOW
mkdir -p "$low"
low_original=$work/low.original low_patched=$work/low.patched
make_text_pair 2500 60 "$low_original" "$low_patched"
cp "$low_original" "$low/DATA.TXT"
printf 'data.txt old1 new2' >"$work/c/OUT/LOW.TAI"
printf 'CD \\LOW\r\nC:\RUN.COM C:\BRIMZEL.COM C:\OUT\LOW /LEAVE=120 > C:\OUT\LOW.CON\r\nCD \\\r\n' >>"$batch"

stage_old_processor "$(dirname "$launcher")/OLDCPU.COM" OLDCPU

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
judge_full_disk "$full_image" "$full_original" "$full_patched" "$work/c/OUT/FULL"

answer=$(tr -d '\r\n' <"$work/c/OUT/CRIT.STA" 2>/dev/null)
if [ "$answer" = "3 1" ]; then
  echo "ok critical_error_is_answered_as_failure"
else
  echo "FAIL critical_error_is_answered_as_failure: the handler gave '${answer:-nothing}', not '3 1' (fail where DOS takes it, unwound to the call where it does not)"
fi >"$work/verdicts/critical_error_is_answered_as_failure"

verdict=()
check_run "$work/c/OUT/LOW" 0 -
cmp -s "$low/DATA.TXT" "$low_patched" || fail "DATA.TXT is not the patched text"
[ "$(ls "$low")" = DATA.TXT ] || fail "the folder holds $(ls "$low" | tr '\n' ' ')"
write_verdict runs_in_too_little_memory_for_the_large_buffers
judge_old_processor OLDCPU

summarize_verdicts dos
