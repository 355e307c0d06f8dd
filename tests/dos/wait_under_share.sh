#!/usr/bin/env bash
# A run that finds its directory held under SHARE waits, on MS-DOS 4.00 in
# QEMU with SHARE loaded, one boot:
#   wait_under_share.sh BRIMZEL.COM RUN.COM WORK
# RUN.COM /HOLD holds the folder's lock file as another run would and
# presses Ctrl-Break for the child two seconds in: the run must have waited
# until then and end with the message, the file as it was and nothing of
# its own left. A second run, in another folder with nothing held, patches
# its file and leaves no lock file.
set -u
work=$3
here=$(dirname "$(realpath "$0")")
rm -rf "$work"
source "$here/real_dos.sh"
need_dos_systems "$msdos400_files" qemu-system-i386 mkfs.fat mcopy nasm
brimzel=$(realpath "$1") launcher=$(realpath "$2")
source "$here/table_on_disk.sh"
source "$here/dos_images.sh"
mkdir -p "$work/c/OUT" "$work/c/H" "$work/c/P" "$work/verdicts" "$work/after" || exit 2
work=$(realpath "$work")
tools_image=$work/c.img@@32256
make_msdos4_boot_floppy "$work/a.img"
make_msdos4_hard_disk "$work/c.img"
cp "$systems/msdos400/COMMAND.COM" "$systems/msdos400/SHARE.EXE" "$brimzel" "$launcher" "$work/c/" || exit 2
nasm -f bin -o "$work/c/QUIT.COM" "$here/quit.asm" || exit 2
printf 'FILES=20\r\nSHELL=C:\\COMMAND.COM C:\\ /P\r\n' >"$work/CONFIG.SYS"
printf '@C:\\RUNALL.BAT\r\n' >"$work/AUTOEXEC.BAT"
mcopy -i "$work/a.img" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/ || exit 2
for folder in H P; do printf 'OLD1\r\n' >"$work/c/$folder/DATA.TXT"; done
for run in W P; do printf 'data.txt old1 new2' >"$work/c/OUT/$run.TAI"; done
{
  printf '@ECHO OFF\r\nC:\\SHARE.EXE > NUL\r\nSET COMSPEC=C:\\COMMAND.COM\r\nC:\r\nCD \\H\r\n'
  printf 'C:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\W /HOLD > C:\\OUT\\W.CON\r\n'
  printf 'CD \\P\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\P > C:\\OUT\\P.CON\r\n'
  printf 'CD \\\r\nECHO END > C:\\OUT\\END.TXT\r\nQUIT\r\n'
} >"$work/c/RUNALL.BAT"
mcopy -s -i "$tools_image" "$work/c/"* ::/ || exit 2

timeout 120 "${qemu_dos[@]}" -drive if=floppy,index=0,file="$work/a.img",format=raw \
  -drive if=ide,index=0,file="$work/c.img",format=raw >"$work/emulator.log" 2>&1 </dev/null
mcopy -s -n -o -i "$tools_image" ::/OUT "$work/c/" 2>/dev/null
out=$work/c/OUT

verdict=()
[ -f "$out/END.TXT" ] || fail "the DOS run did not reach the end of its batch file"
check_run "$out/W" 1 'Brimzel error...\r\n'
check_folder "$tools_image" H 'DATA.TXT=OLD1\r\n'
check_run "$out/P" 0 -
check_folder "$tools_image" P 'DATA.TXT=NEW2\r\n'
write_verdict wait_under_share
cat "$work/verdicts/wait_under_share"
grep -q '^ok' "$work/verdicts/wait_under_share"
