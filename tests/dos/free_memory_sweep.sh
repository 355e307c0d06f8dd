#!/usr/bin/env bash
# Free memory swept across the edge of what the copy's command interpreter
# needs, on FreeDOS (FreeCOM), SvarDOS (SvarCOM) or MS-DOS 4.00 in QEMU, one
# boot:
#   free_memory_sweep.sh SYSTEM BRIMZEL.COM RUN.COM WORK
# RUN.COM's /LEAVE=NP leaves the program N paragraphs, from FIRST to LAST in
# steps of STEP (below). For every N the run either patches the file (exit
# 0, nothing printed, no "temp.tf_") or is refused before the file is
# deleted (exit 1, the message, the file as it was, "temp.tf_" holding the
# patched text and writable), and it never hangs. Refusals all come below
# every N that patches, and the sweep holds both.
set -u
system=$1 work=$4
here=$(dirname "$(realpath "$0")")
rm -rf "$work"
source "$here/real_dos.sh"
case $system in
  freedos) first=8000 last=13500 step=250 shell_options='C:\ /E:1024 /P' ;;
  svardos) first=5500 last=11000 step=250 shell_options='/P' ;;
  msdos400) first=5500 last=11000 step=250 shell_options='C:\ /E:1024 /P' ;;
  *) echo "unknown system $system"; exit 2 ;;
esac
need_dos_systems "$kernel_files$msdos400_files" qemu-system-i386 mkfs.fat mcopy nasm
brimzel=$(realpath "$2") launcher=$(realpath "$3")
source "$here/table_on_disk.sh"
source "$here/dos_images.sh"
mkdir -p "$work/c/OUT" "$work/verdicts" "$work/after" || exit 2
work=$(realpath "$work")
if [ "$system" = msdos400 ]; then
  tools_image=$work/c.img@@32256
  make_msdos4_boot_floppy "$work/a.img"
  make_msdos4_hard_disk "$work/c.img"
  printf 'FILES=20\r\nBUFFERS=20\r\n' >"$work/CONFIG.SYS"
else
  tools_image=$work/c.img@@1M
  make_boot_floppy "$work/a.img" "$systems/$system/KERNEL.SYS"
  make_hard_disk "$work/c.img"
  : >"$work/CONFIG.SYS"
fi
cp "$systems/$system/COMMAND.COM" "$brimzel" "$launcher" "$work/c/" || exit 2
nasm -f bin -o "$work/c/QUIT.COM" "$here/quit.asm" || exit 2
printf 'SHELL=C:\\COMMAND.COM %s\r\n' "$shell_options" >>"$work/CONFIG.SYS"
printf '@C:\\RUNALL.BAT\r\n' >"$work/AUTOEXEC.BAT"
mcopy -i "$work/a.img" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/ || exit 2

# The 26-byte file.
original='OLD1 OLD1 OLD1 OLD1 OLD1\r\n'
patched='NEW2 NEW2 NEW2 NEW2 NEW2\r\n'
batch=$work/c/RUNALL.BAT
printf '@ECHO OFF\r\nSET COMSPEC=C:\\COMMAND.COM\r\nC:\r\n' >"$batch"
sizes=$(seq "$first" "$step" "$last")
for n in $sizes; do
  mkdir -p "$work/c/M$n"
  printf "$original" >"$work/c/M$n/DATA.TXT"
  printf 'data.txt old1 new2' >"$work/c/OUT/M$n.TAI"
  printf 'CD \\M%s\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\M%s /LEAVE=%sP > C:\\OUT\\M%s.CON\r\nCD \\\r\n' \
    "$n" "$n" "$n" "$n" >>"$batch"
done
printf 'ECHO END > C:\\OUT\\END.TXT\r\nQUIT\r\n' >>"$batch"
mcopy -s -i "$tools_image" "$work/c/"* ::/ || exit 2

# A run that hangs holds the boot until this ends it.
started=$(date +%s)
timeout 150 "${qemu_dos[@]}" -drive if=floppy,index=0,file="$work/a.img",format=raw \
  -drive if=ide,index=0,file="$work/c.img",format=raw >"$work/emulator.log" 2>&1 </dev/null
echo "$system swept $(wc -w <<<"$sizes") sizes of free memory in $(($(date +%s) - started)) s"
mcopy -s -n -o -i "$tools_image" ::/OUT "$work/c/" 2>/dev/null
out=$work/c/OUT

verdict=()
[ -f "$out/END.TXT" ] || fail "the DOS run did not reach the end of its batch file (a run hung)"
refused="" worked="" first_worked=""
for n in $sizes; do
  [ -f "$out/M$n.STA" ] || { fail "$n: no report"; continue; }
  read -r status _ < <(tr -d '\r' <"$out/M$n.STA")
  before=${#verdict[@]}
  if [ "$status" = 0 ]; then
    check_run "$out/M$n" 0 -
    check_folder "$tools_image" "M$n" "DATA.TXT=$patched"
    first_worked=${first_worked:-$n}
    worked+=" $n"
  else
    check_run "$out/M$n" 1 'Brimzel error...\r\n'
    check_folder "$tools_image" "M$n" "DATA.TXT=$original|TEMP.TF_=$patched"
    [ -z "$first_worked" ] || fail "$n refused, though $first_worked paragraphs worked"
    refused+=" $n"
  fi
  [ ${#verdict[@]} -eq "$before" ] || verdict[before]="$n paragraphs: ${verdict[before]}"
done
[ -n "$refused" ] && [ -n "$worked" ] || fail "the sweep did not cross the edge: refused${refused:- none}, worked${worked:- none}"
write_verdict free_memory_sweep "refused up to ${refused##* }, patched from $first_worked"
cat "$work/verdicts/free_memory_sweep"
grep -q '^ok' "$work/verdicts/free_memory_sweep"
