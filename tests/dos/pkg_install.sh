#!/usr/bin/env bash
# Installs the DOS package with SvarDOS's package manager PKG on a real DOS
# kernel booted in QEMU, uses it and removes it, as a DOS user would:
#   pkg_install.sh SYSTEM PACKAGES WORK
# SYSTEM is freedos or svardos; PACKAGES the folder holding BRIMZEL.ZIP and
# BRIMZEL.SVP. In one boot: PKG INSTALL C:\PKGS\BRIMZEL.ZIP and PKG RM
# BRIMZEL; then PKG INSTALL BRIMZEL (the bare name, which PKG completes as
# BRIMZEL.SVP), PKG LIST, PKG FILES BRIMZEL, BRIMZEL found through the PATH
# patching a CR LF text, and PKG RM BRIMZEL; PKG LIST after each removal.
# Each step's output and exit code are kept in OUT; the checks then read
# them and the disk, which must hold at the end exactly the files it held
# before, the patched text apart.
set -u
system=$1 work=$3
here=$(dirname "$(realpath "$0")")
rm -rf "$work"
source "$here/real_dos.sh"
case $system in
  freedos | svardos) ;;
  *) echo "unknown system $system"; exit 2 ;;
esac
need_dos_systems "$kernel_files  svardos-pkg/PKG.EXE, PKG.LNG, PKG.CFG, PKG.LSM: SvarDOS's package manager PKG 20240824, its
    configuration and its description, from github.com/sergev/pc-xt-svardos (MIT)
" qemu-system-i386 mkfs.fat mcopy nasm
packages=$(realpath "$2")
source "$here/dos_images.sh"
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1

mkdir -p "$work/c/OUT" "$work/c/PKGS" "$work/c/TEXT" "$work/c/SVARDOS/APPINFO" || exit 2
work=$(realpath "$work")
batch=$work/c/RUNALL.BAT
cp "$systems/$system/COMMAND.COM" "$work/c/COMMAND.COM"
# PKG installed as SvarDOS has it: in %DOSDIR%, its description in APPINFO.
cp "$systems/svardos-pkg/PKG.EXE" "$systems/svardos-pkg/PKG.LNG" "$systems/svardos-pkg/PKG.CFG" "$work/c/SVARDOS/"
cp "$systems/svardos-pkg/PKG.LSM" "$work/c/SVARDOS/APPINFO/"
cp "$packages/BRIMZEL.ZIP" "$packages/BRIMZEL.SVP" "$work/c/PKGS/" || exit 2
nasm -f bin -o "$work/c/SVARDOS/QUIT.COM" "$here/quit.asm" || exit 2
text_before='OLD1 AT THE START\r\nNO MATCH HERE\r\nTWO: OLD1 OLD1\r\n'
text_after='NEW2 AT THE START\r\nNO MATCH HERE\r\nTWO: NEW2 NEW2\r\n'
printf %b "$text_before" >"$work/c/TEXT/DATA.TXT"

# STEP runs COMMAND with its output in OUT\STEP.TXT and its exit code, 0 or
# 1 and more, in OUT\STEP.RC (IF lines only jump: see the README of the
# DOS system files on what interpreters do with a redirection behind IF).
step() {  # step STEP COMMAND
  printf '%s > C:\\OUT\\%s.TXT\r\n' "$2" "$1"
  printf 'IF ERRORLEVEL 1 GOTO %sF\r\nECHO 0 > C:\\OUT\\%s.RC\r\nGOTO %sN\r\n' "$1" "$1" "$1"
  printf ':%sF\r\nECHO 1 > C:\\OUT\\%s.RC\r\n:%sN\r\n' "$1" "$1" "$1"
}
{
  printf '@ECHO OFF\r\nSET DOSDIR=C:\\SVARDOS\r\nSET PATH=C:\\SVARDOS\r\nC:\r\nCD \\PKGS\r\n'
  step I1 'PKG INSTALL C:\PKGS\BRIMZEL.ZIP'
  step L1 'PKG LIST'
  step R1 'PKG RM BRIMZEL'
  step K1 'PKG LIST'
  step I2 'PKG INSTALL BRIMZEL'
  step L2 'PKG LIST'
  step F2 'PKG FILES BRIMZEL'
  printf 'CD \\TEXT\r\n'
  step B2 'BRIMZEL DATA.TXT old1 new2'
  printf 'CD \\PKGS\r\n'
  step R2 'PKG RM BRIMZEL'
  step K2 'PKG LIST'
  printf 'ECHO END > C:\\OUT\\END.TXT\r\nQUIT\r\n'
} >"$batch"

make_boot_floppy "$work/a.img" "$systems/$system/KERNEL.SYS"
[ "$system" = freedos ] && shell_options='C:\ /E:1024 /P' || shell_options='/P'
printf 'SHELL=C:\\COMMAND.COM %s\r\n' "$shell_options" >"$work/CONFIG.SYS"
printf '@C:\\RUNALL.BAT\r\n' >"$work/AUTOEXEC.BAT"
mcopy -i "$work/a.img" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/ || exit 2
make_hard_disk "$work/c.img"
disk=$work/c.img@@1M
mcopy -s -i "$disk" "$work/c/"* ::/ || exit 2

# Every file and folder on the disk but OUT's, with its size (not its
# time: the patched text is written again).
disk_listing() {
  mdir -/ -a -i "$disk" ::/ 2>/dev/null | awk '
    /^Directory for / { folder = $3; next }
    folder ~ /^::\/OUT/ || $1 == "." || $1 == ".." || NF < 4 || /bytes|files|Volume/ { next }
    { sub(/ +[0-9-]+ +[0-9:]+ *$/, ""); print folder, $0 }' | sed 's/  */ /g'
}
listing_before=$(disk_listing)

started=$(date +%s)
timeout 300 "${qemu_dos[@]}" -drive if=floppy,index=0,file="$work/a.img",format=raw \
  -drive if=ide,index=0,file="$work/c.img",format=raw >"$work/emulator.log" 2>&1 </dev/null
echo "$system: PKG's run took $(($(date +%s) - started)) s"
mcopy -s -n -o -i "$disk" ::/OUT "$work/" 2>/dev/null
out=$work/OUT
[ -f "$out/END.TXT" ] || fail "the DOS run did not reach the end of its batch file"

# What a step printed, shown for the log, and its exit code.
shown() { tr -d '\r' 2>/dev/null <"$out/$1.TXT"; }
code() { tr -d '\r\n ' 2>/dev/null <"$out/$1.RC"; }
for run in I1 L1 R1 K1 I2 L2 F2 B2 R2 K2; do
  echo "--- $run: exit code $(code "$run")"
  shown "$run"
  [ "$(code "$run")" = 0 ] || fail "$run did not exit with code 0"
done
echo ---

# Installed: BRIMZEL.COM in %DOSDIR%, which is on the PATH; listed with its
# version and the description's whole first line, a sentence that fits the
# screen beside the name and version.
lsm=$(unzip -p "$packages/BRIMZEL.ZIP" APPINFO/BRIMZEL.LSM | tr -d '\r')
version=$(sed -n 's/^Version: *//p' <<<"$lsm")
summary=$(sed -n 's/^Description: *//p' <<<"$lsm")
for run in I1 I2; do
  shown "$run" | grep -qi '^bin\\brimzel\.com -> C:\\SVARDOS\\$' || fail "$run did not put BIN\\BRIMZEL.COM in C:\\SVARDOS"
  shown "$run" | grep -qi 'installed: 0 errors, 4 files' || fail "$run did not install the package's four files"
  shown "$run" | grep -qi '^doc\\brimzel\\license\.txt -> C:\\SVARDOS\\doc\\brimzel\\$' ||
    fail "$run did not put the licence beside the manual"
done
for run in L1 L2; do
  listed=$(shown "$run" | grep -i '^BRIMZEL ')
  [[ $listed =~ ^BRIMZEL\ +"$version"\ +"$summary"$ ]] || fail "$run lists '$listed', not version $version and '$summary'"
  [ "${#listed}" -lt 80 ] || fail "$run's line for BRIMZEL is ${#listed} columns, wider than the screen"
done
[[ $summary == *. ]] || fail "the description's first line, '$summary', is not a whole sentence"
shown F2 | grep -qix 'C:\\SVARDOS\\BRIMZEL\.COM' || fail "PKG FILES BRIMZEL does not list C:\\SVARDOS\\BRIMZEL.COM"
[ -f "$out/B2.TXT" ] && [ ! -s "$out/B2.TXT" ] || fail "BRIMZEL did not run, or printed something"
mcopy -n -i "$disk" ::/TEXT/DATA.TXT "$work/patched" 2>/dev/null
cmp -s "$work/patched" <(printf %b "$text_after") ||
  fail "DATA.TXT holds '$(od -An -c "$work/patched" 2>/dev/null | tr -s ' ')', not the patched CR LF text"
for run in R1 R2; do
  shown "$run" | grep -qi 'removed' || fail "$run did not say the package was removed"
done
for run in K1 K2; do
  shown "$run" | grep -qi '^BRIMZEL ' && fail "$run still lists BRIMZEL"
done

# Removed: the disk holds what it held before the run, with the text patched.
listing_after=$(disk_listing)
left=$(diff <(echo "$listing_before") <(echo "$listing_after") | grep '^[<>]')
[ -z "$left" ] || fail "the disk after PKG RM differs from the disk before the run:
$left"

finish "$system: PKG installed, listed, ran and removed BRIMZEL"
