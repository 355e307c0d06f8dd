#!/usr/bin/env bash
# The way back after a crash, as the manual gives it for MS-DOS, typed at
# COMMAND.COM on FreeDOS or SvarDOS in QEMU, or on the 1984 multitasking
# MS-DOS 4.00 beta (msdos2, a DOS 2 kernel) in Bochs:
#   way_back.sh SYSTEM BRIMZEL.COM MANUAL WORK
# Each case is a run whose power is cut (POWEROFF.COM ends the emulator)
# just before one of its DOS calls, from the pass to the end of the replacing
# stage, the calls of the child that copies included. The next boot reads
# the state as the manual tells the user to (DIR of the file and of
# TEMP.TF_: the file missing, shorter, or whole), and the boots after it
# type the manual's commands for that state, taken from its source; after
# the commands for a missing or shorter file, the command for a whole one
# only when their DIR lines show the same size. Afterwards the file must
# hold a whole text (the patched one when the run had cut it short; where it
# was whole, the bytes it held, a later run from another folder's
# included), keep its attributes, no TEMP.TF_ must be left, and the next run
# must work. Then the same on a full disk, where the copy fails and is typed
# again once there is room.
set -u
system=$1 work=$4
here=$(dirname "$(realpath "$0")")
rm -rf "$work"
source "$here/real_dos.sh"
case $system in
  freedos | svardos) need_dos_systems "$kernel_files" qemu-system-i386 mkfs.fat mcopy nasm ;;
  msdos2)
    need_dos_systems "  msdos4m/DISK1.IMG: the 1984 multitasking MS-DOS 4.00 beta diskette, v4.0-ozzie/bin/DRDOS1_IMD.img
    in github.com/microsoft/MS-DOS (MIT)
" bochs mkfs.fat mcopy nasm ;;
  *) echo "unknown system $system"; exit 2 ;;
esac
source "$here/dos_images.sh"
source "$here/table_on_disk.sh"
source "$here/../e2e/way_back_steps.sh"
brimzel=$(realpath "$2") manual=$(realpath "$3")
mkdir -p "$work" || exit 2
work=$(realpath "$work")
export MTOOLS_NO_VFAT=1
failures=0 case=""
fail() { echo "FAIL $system, $case: $*"; failures=$((failures + 1)); }

nasm -f bin -o "$work/QUIT.COM" "$here/quit.asm" || exit 2
nasm -f bin -o "$work/POWEROFF.COM" "$here/power_off.asm" || exit 2
nasm -f bin -o "$work/BOCHSOFF.COM" "$here/bochs_quit.asm" || exit 2
floppy=$work/a.img
if [ "$system" = msdos2 ]; then
  # The file's folders on the boot diskette, A:, beside the copy's
  # interpreter in A:\DOS (run as a child, it makes its own drive the
  # current one); the programs and OUT on B:, as run_real_dos.sh has them.
  # Its COMMAND.COM takes a program named with a drive or a folder for a
  # change of drive, so programs are named alone and found through PATH;
  # POWEROFF.COM runs each run of the program as its child (that kernel
  # takes a resident handler's vector back when the program ends), which
  # also leaves out the blank the interpreter keeps before ">". A 360 KB
  # diskette holds a smaller text.
  disk_image=$work/a.img disk=$work/a.img tools_disk=$work/b.img tools=B:
  make_lines=400
  cp "$systems/msdos4m/DISK1.IMG" "$work/boot.img" && chmod u+w "$work/boot.img" || exit 2
  mcopy -n -i "$work/boot.img" ::/COMMAND.COM "$work/COMMAND.COM" || exit 2
  mdel -i "$work/boot.img" ::/COMMAND.COM ::/README ::/COMMANDS.DOC ::/SM.DOC ::/SM.INI ::/AUTOEXEC.BAT ::/CONFIG.SYS
  mdeltree -i "$work/boot.img" ::/BIN
  mmd -i "$work/boot.img" ::/DOS
  mcopy -i "$work/boot.img" "$work/COMMAND.COM" ::/DOS/COMMAND.COM
  printf 'BUFFERS=20\r\nFILES=20\r\nSHELL=B:\\COMMAND.COM /P\r\n' >"$work/CONFIG.SYS"
  printf 'B:\r\nSTEP\r\n' >"$work/AUTOEXEC.BAT"
  mcopy -i "$work/boot.img" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/
  interpreter=$work/COMMAND.COM
  run() { printf 'POWEROFF %s B:\\BRIMZEL.COM %s' "${2:-00 0}" "$1"; }  # run TAIL [POINT]
  start_lines=$'ECHO OFF\nSET PATH=B:\\\nSET COMSPEC=A:\\DOS\\COMMAND.COM\nA:\nCD \\W'
  quit_line=BOCHSOFF
else
  disk_image=$work/c.img disk=$work/c.img@@1M tools_disk=$work/c.img@@1M tools=C:
  make_lines=2000
  make_boot_floppy "$floppy" "$systems/$system/KERNEL.SYS"
  [ "$system" = freedos ] && shell_options='C:\ /E:1024 /P' || shell_options='/P'
  printf 'SHELL=C:\\COMMAND.COM %s\r\n' "$shell_options" >"$work/CONFIG.SYS"
  printf '@C:\\STEP.BAT\r\n' >"$work/AUTOEXEC.BAT"
  mcopy -i "$floppy" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/
  interpreter=$systems/$system/COMMAND.COM
  run() {  # run TAIL [POINT]
    [ $# -lt 2 ] || printf 'C:\\POWEROFF.COM %s\n' "$2"
    printf 'C:\\BRIMZEL.COM %s' "$1"
  }
  start_lines=$'@ECHO OFF\nC:\nCD \\W'
  quit_line='C:\QUIT.COM'
fi
make_text_pair "$make_lines" 67 "$work/original" "$work/patched"

# A fresh disk: the programs in the tools' root, the file in \W, where the
# runs start, and \O, the folder of a later run.
fresh_disk() {
  if [ "$system" = msdos2 ]; then
    cp "$work/boot.img" "$disk_image"
    mformat -C -f 360 -i "$tools_disk" :: || exit 2
  else
    make_hard_disk "$disk_image" 8
  fi
  mcopy -i "$tools_disk" "$interpreter" "$brimzel" "$work/QUIT.COM" "$work/POWEROFF.COM" "$work/BOCHSOFF.COM" ::/
  mmd -i "$tools_disk" ::/OUT
  mmd -i "$disk" ::/W ::/O
  mcopy -i "$disk" "$work/original" ::/W/DATA.TXT
}
get() { rm -f "$2"; mcopy -n -i "$disk" "$1" "$2" 2>/dev/null; }  # get DOS-NAME HOST-FILE
get_out() { rm -f "$2"; mcopy -n -i "$tools_disk" "$1" "$2" 2>/dev/null; }
attributes_of() { mattrib -i "$disk" ::/W/DATA.TXT 2>/dev/null | cut -c1-10 | tr -d ' '; }

# One boot running LINES in \W (run gives the lines of a run, under
# POWEROFF.COM when given the point to cut the power at); the DOS calls
# POWEROFF.COM sees go to calls.
boot() {  # boot LINES
  { printf '%s\n' "$start_lines" "$1" "$quit_line" | sed 's/$/\r/'; } >"$work/STEP.BAT"
  mcopy -o -i "$tools_disk" "$work/STEP.BAT" ::/STEP.BAT
  rm -f "$work/calls"
  if [ "$system" = msdos2 ]; then
    boot_bochs
  else
    timeout 120 "${qemu_dos[@]}" -debugcon file:"$work/calls" -global isa-debugcon.iobase=0xe9 \
      -drive if=floppy,index=0,file="$floppy",format=raw \
      -drive if=ide,index=0,file="$disk_image",format=raw >"$work/emulator.log" 2>&1 </dev/null
  fi
}

# Bochs as run_real_dos.sh boots it, its debugger reading "c" and then a
# pipe that stays open, with port_e9_hack: what the guest writes to port
# 0E9h goes to Bochs's standard output, after the debugger's line for the
# first instruction and before its line for the last. Both BOCHSOFF.COM
# and the power cut end it through the shutdown port.
echo c >"$work/bochs.commands"
write_bochs_config "$work/bochsrc" "$work/a.img" "$work/b.img" "port_e9_hack: enabled=1"
boot_bochs() {
  rm -f "$work/bochs.input"
  mkfifo "$work/bochs.input" || exit 2
  exec 3<>"$work/bochs.input"
  SDL_VIDEODRIVER=dummy timeout 120 bochs -q -f "$work/bochsrc" -rc "$work/bochs.commands" \
    >"$work/emulator.out" 2>"$work/emulator.log" <&3
  exec 3>&-
  perl -0777 -ne 'print $1 if /jmpf 0xf000:e05b[^\n]*\n(.*)\(0\)\.\[/s' "$work/emulator.out" >"$work/calls"
}

# Each line as the user types it, its output kept in \OUT\LOG.TXT.
typed() {  # typed LINES: the lines with their output kept
  local line
  while IFS= read -r line; do printf '%s >> %s\\OUT\\LOG.TXT\n' "$line" "$tools"; done <<<"$1"
}
log_of_boot() { get_out ::/OUT/LOG.TXT "$work/log"; tr -d '\r' <"$work/log" 2>/dev/null; mdel -i "$tools_disk" ::/OUT/LOG.TXT 2>/dev/null; }

# The sizes on DIR's lines for the file and for TEMP.TF_, as the user
# reads them; none for a name DIR does not list.
read_sizes() {  # read_sizes LOG: sets file_size and temporary_size
  file_size=$(awk '$1 == "DATA" && $2 == "TXT" { gsub(",", "", $3); print $3 }' <<<"$1" | tail -1)
  temporary_size=$(awk '$1 == "TEMP" && $2 == "TF_" { gsub(",", "", $3); print $3 }' <<<"$1" | tail -1)
}
state_shown() {
  if [ -z "$temporary_size" ]; then echo none
  elif [ -z "$file_size" ]; then echo missing
  elif [ "$file_size" -lt "$temporary_size" ]; then echo short
  else echo whole; fi
}
look() {  # look: the state, from DIR in a boot of its own
  boot "$(typed "$(printf 'DIR DATA.TXT\nDIR TEMP.TF_')")"
  read_sizes "$(log_of_boot)"
  state_shown
}

# The commands for a missing or shorter file; then, when their DIR lines
# show one size, the command for a whole file. Fails where they do not.
copy_back() {
  local steps log
  steps=$(way_back_steps "$manual" "dos copy" DATA.TXT) || { fail "no commands for a copy"; return 1; }
  boot "$(typed "$steps")"
  log=$(log_of_boot)
  read_sizes "$log"
  copy_log=$log
  [ -n "$file_size" ] && [ "$file_size" = "$temporary_size" ] || return 1
  whole_back
}
whole_back() {
  local steps
  steps=$(way_back_steps "$manual" "dos whole" DATA.TXT) || { fail "no commands for a whole file"; return 1; }
  boot "$(typed "$steps")"
  log_of_boot >/dev/null
}

check_put_back() {  # check_put_back EXPECTED ATTRIBUTES
  get ::/W/DATA.TXT "$work/data"
  mdir -b -i "$disk" ::/W/TEMP.TF_ >/dev/null 2>&1 && fail "TEMP.TF_ is still there"
  if [ ! -f "$work/data" ]; then
    fail "the file is gone"
    return
  fi
  cmp -s "$work/data" "$1" || fail "the file holds $(stat -c %s "$work/data") bytes, not the text it should"
  [ "$(attributes_of)" = "$2" ] || fail "the file's attributes are [$(attributes_of)], not [$2]"
  boot "$(run 'DATA.TXT LINE LIME') > $tools\\OUT\\NEXT.TXT"
  get_out ::/OUT/NEXT.TXT "$work/next"
  get ::/W/DATA.TXT "$work/data"
  sed 's/^LINE/LIME/' "$1" >"$work/next.expected"
  [ ! -s "$work/next" ] && cmp -s "$work/data" "$work/next.expected" || fail "the next run failed"
}

# The reference run, under POWEROFF.COM that only writes the calls: each
# call from brimzel's first attribute call (the one that makes TEMP.TF_
# read-only) to its exit, its child's included, that opens, creates,
# reads, writes, closes, deletes, renames, dates or commits a file, changes
# its attributes, or starts or ends a program, is a point to cut the power
# at; and two writes of the pass, where TEMP.TF_ is still writable. A
# point is the call's AH and how many calls with that AH came before it.
case="the reference run"
fresh_disk
boot "$(run 'DATA.TXT OLD1 NEW2' "")"
get ::/W/DATA.TXT "$work/data"
cmp -s "$work/data" "$work/patched" || fail "the run did not patch the file"
mapfile -t calls < <(od -An -tx1 -v "$work/calls" | tr -s ' \n' '\n' | grep .)
points=()
declare -A so_far
first_exec="" first_attribute="" last_exit=""
for i in "${!calls[@]}"; do
  case ${calls[i]} in
    4b) [ -n "$first_exec" ] || first_exec=$i ;;
    43) [ -n "$first_exec" ] && [ -z "$first_attribute" ] && first_attribute=$i ;;
    4c) last_exit=$i ;;
  esac
done
pass_writes=()
for i in "${!calls[@]}"; do
  call=${calls[i]}
  so_far[$call]=$((${so_far[$call]:-0} + 1))
  [ -n "$first_exec" ] && [ "$i" -gt "$first_exec" ] || continue
  if [ "$i" -lt "${first_attribute:-0}" ]; then
    [ "$call" = 40 ] && pass_writes+=("40 ${so_far[$call]}")
    continue
  fi
  [ "$i" -le "${last_exit:-0}" ] || break
  case $call in
    0d | 3c | 3d | 3e | 3f | 40 | 41 | 43 | 4b | 4c | 56 | 57 | 5b | 68) points+=("$call ${so_far[$call]}") ;;
  esac
done
[ "${#pass_writes[@]}" -gt 1 ] && points=("${pass_writes[0]}" "${pass_writes[${#pass_writes[@]} / 2]}" "${points[@]}")
[ -n "$first_attribute" ] && [ "${#points[@]}" -gt 10 ] || fail "the reference run shows no replacing stage (${#calls[@]} calls)"
echo "$system: ${#points[@]} points to cut the power at"

declare -A seen
for point in "${points[@]}"; do
  case="off at call $point"
  fresh_disk
  before=$(attributes_of)
  boot "$(run 'DATA.TXT OLD1 NEW2' "$point")"
  grep -q '!' "$work/calls" || { echo "$system: $case: the run ended before it"; continue; }
  state=$(look)
  case="$case (file $state)"
  seen[$state]=$((${seen[$state]:-0} + 1))
  get ::/W/TEMP.TF_ "$work/temporary"
  echo "$system: $case, TEMP.TF_ [$(mattrib -i "$disk" ::/W/TEMP.TF_ 2>/dev/null | cut -c1-10 | tr -d ' ')]"
  case $state in
    none)
      get ::/W/DATA.TXT "$work/data"
      cmp -s "$work/data" "$work/original" || cmp -s "$work/data" "$work/patched" ||
        fail "no TEMP.TF_, and the file is not whole" ;;
    missing | short)
      cmp -s "$work/temporary" "$work/patched" || fail "TEMP.TF_ does not hold the whole patched text"
      copy_back || fail "the copy did not come back whole: $(head -c 300 <<<"$copy_log")"
      check_put_back "$work/patched" "$before" ;;
    whole)
      # A later run from another folder, then the way back.
      boot "CD \\O"$'\n'"$(run '\W\DATA.TXT XXXX YYYY') > $tools\\OUT\\LATER.TXT"
      get ::/W/DATA.TXT "$work/expected"
      cmp -s "$work/expected" "$work/original" || cmp -s "$work/expected" "$work/patched" ||
        seen[later]=$((${seen[later]:-0} + 1))
      whole_back
      check_put_back "$work/expected" "$before" ;;
  esac
done
case="the sweep"
# DOS may have the new file's entry on the disk before the power goes, so
# that a copy cut short is seen short rather than missing.
[ $((${seen[missing]:-0} + ${seen[short]:-0})) -gt 0 ] || fail "no power-off left the file missing or short"
[ "${seen[later]:-0}" -gt 0 ] || fail "no power-off left the file whole for a later run"
echo "$system: power-offs left the file: missing ${seen[missing]:-0}, short ${seen[short]:-0}," \
  "whole ${seen[whole]:-0} (patched again by a later run ${seen[later]:-0}), no TEMP.TF_ ${seen[none]:-0}"

# A full disk: the power off at the first point after the file's delete,
# then the disk filled, the commands typed, and typed again once there is
# room.
case="a full disk"
state=none
for point in "${points[@]}"; do
  [ "${point%% *}" = 41 ] || [ -n "${after_delete:-}" ] || continue
  [ -n "${after_delete:-}" ] || { after_delete=yes; continue; }
  fresh_disk
  before=$(attributes_of)
  boot "$(run 'DATA.TXT OLD1 NEW2' "$point")"
  state=$(look)
  [ "$state" = missing ] || [ "$state" = short ] && break
done
if [ "$state" = missing ] || [ "$state" = short ]; then
  free=$(mdir -i "$disk" ::/ | sed -n 's/^ *\([0-9 ]*\) bytes free.*/\1/p' | tr -d ' ')
  head -c "$((free - 2048))" /dev/zero >"$work/filler"
  mcopy -i "$disk" "$work/filler" ::/FILLER
  copy_back && fail "the commands went on though the disk was full"
  get ::/W/TEMP.TF_ "$work/temporary"
  cmp -s "$work/temporary" "$work/patched" || fail "TEMP.TF_ does not hold the text after the failed copy"
  mdel -i "$disk" ::/FILLER
  copy_back || fail "typed again with room, the copy did not come back whole: $(head -c 300 <<<"$copy_log")"
  check_put_back "$work/patched" "$before"
else
  fail "no power-off after the delete left the file missing or short"
fi

[ "$failures" = 0 ] && echo "ok way back on $system"
[ "$failures" = 0 ]
