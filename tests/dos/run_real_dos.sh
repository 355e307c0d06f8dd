#!/usr/bin/env bash
# Runs the DOS cases of the end-to-end table, and those of
# real_dos_cases.tsv beside this file, on a real DOS kernel with its own
# command interpreter, all in one boot, and leaves a verdict for each
# in WORK/verdicts/NAME, judged as the DOSBox run judges its own:
#   run_real_dos.sh SYSTEM BRIMZEL.COM RUN.COM TABLE WORK
# SYSTEM is freedos (FreeDOS kernel, FreeCOM), svardos (Enhanced DR-DOS
# kernel, SvarCOM) or msdos400 (MS-DOS 4.00, the 1988 release), booted in
# QEMU, or msdos2 (the 1984 multitasking MS-DOS 4.00 beta, a DOS 2
# kernel), booted in Bochs.
#
# The kernels' files are not part of the project: see real_dos.sh.
#
# The cases live on drive A:, a floppy whose root holds no COMMAND.COM (a
# case needs none there); the interpreter, the programs, the batch file and
# OUT are on the tools drive: C:, a FAT16 hard disk, under QEMU, and B:, a
# second 360 KB floppy, under Bochs, since a DOS 2 kernel knows no larger one.
# Under QEMU, B: is a write-protected diskette, taken out of its drive
# halfway through the run, and D: a small hard disk that fills.
set -u
system=$1 work=$5
here=$(dirname "$(realpath "$0")")
# A verdict left by an earlier run must not stand for this one.
rm -rf "$work"
source "$here/real_dos.sh"
case $system in
  freedos | svardos | msdos400) tools_needed="qemu-system-i386 mkfs.fat mcopy nasm" ;;
  msdos2) tools_needed="bochs mkfs.fat mcopy nasm" ;;
  *) echo "unknown system $system"; exit 2 ;;
esac
need_dos_systems "$kernel_files  msdos4m/DISK1.IMG: the 1984 multitasking MS-DOS 4.00 beta diskette, v4.0-ozzie/bin/DRDOS1_IMD.img
    in github.com/microsoft/MS-DOS (MIT)
$msdos400_files" $tools_needed

brimzel=$(realpath "$2") launcher=$(realpath "$3") table=$(realpath "$4")
source "$here/table_on_disk.sh"

mkdir -p "$work/c/OUT" "$work/verdicts" "$work/after" || exit 2
work=$(realpath "$work")
cases_image=$work/a.img
batch=$work/c/RUNALL.BAT
nasm -f bin -o "$work/c/QUIT.COM" "$here/quit.asm" || exit 2
cp "$brimzel" "$work/c/BRIMZEL.COM"
cp "$launcher" "$work/c/RUN.COM"

source "$here/dos_images.sh"
source "$here/protected_during_copy.sh"
source "$here/spellings_msdos400.sh"

message='Brimzel error...\r\n'

# Cases only a real DOS can hold, on FreeDOS and SvarDOS. B: is a
# write-protected diskette holding W\DATA.TXT, so that DOS raises a real
# critical error for the named file and for the current directory; then
# HOST.COM has QEMU take the diskette out, and the same two runs meet a
# drive with no diskette. Then the interpreter found as \COMMAND.COM on
# the current drive; the program run from a CALLed batch file and through
# COMMAND /C; a real full disk, D:.
stage_real_cases() {
  mkfs.fat -C "$work/b.img" 1440 >/dev/null || exit 2
  printf 'OLD1\r\n' >"$work/old"
  mmd -i "$work/b.img" ::/W
  mcopy -i "$work/b.img" "$work/old" ::/W/DATA.TXT
  mmd -i "$cases_image" ::/R1 ::/R4 ::/R5 ::/R6
  mcopy -i "$cases_image" "$work/old" ::/R4/DATA.TXT
  mcopy -i "$cases_image" "$work/old" ::/R5/DATA.TXT
  mkdir -p "$work/c/R3"
  cp "$work/old" "$work/c/R3/DATA.TXT"
  nasm -f bin -o "$work/c/HOST.COM" "$here/wait_for_host.asm" || exit 2
  for run in R1 R6; do printf 'b:\\w\\data.txt old1 new2' >"$work/c/OUT/$run.TAI"; done
  for run in R2 R3 R7; do printf 'data.txt old1 new2' >"$work/c/OUT/$run.TAI"; done
  printf 'C:\\BRIMZEL.COM data.txt old1 new2>C:\\OUT\\R4.CON\r\n' >"$work/c/CALLED.BAT"
  {
    printf 'A:\r\nCD \\R1\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\R1 > C:\\OUT\\R1.CON\r\n'
    printf 'B:\r\nCD \\W\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\R2 > C:\\OUT\\R2.CON\r\n'
    # B:\W stays the current directory while the diskette goes.
    printf 'C:\\HOST.COM\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\R7 > C:\\OUT\\R7.CON\r\n'
    printf 'A:\r\nCD \\R6\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\R6 > C:\\OUT\\R6.CON\r\n'
    printf 'C:\r\nCD \\R3\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\R3 COMSPEC= > C:\\OUT\\R3.CON\r\nCD \\\r\n'
    printf 'A:\r\nCD \\R4\r\nCALL C:\\CALLED.BAT\r\n'
    printf 'CD \\R5\r\nC:\\COMMAND.COM /C C:\\BRIMZEL.COM data.txt old1 new2>C:\\OUT\\R5.CON\r\nCD \\\r\n'
    # The disk fills: D:, a 3 MiB partition, holds a 1.7 MB DATA.TXT.
    printf 'D:\r\nC:\RUN.COM C:\BRIMZEL.COM C:\OUT\FULL > C:\OUT\FULL.CON\r\nA:\r\n'
  } >>"$batch"
  stage_interrupt_key_runs
  if [ "$system" = msdos400 ]; then make_msdos4_hard_disk "$work/d.img" 3; else make_hard_disk "$work/d.img" 4; fi
  full_original=$work/full.original full_patched=$work/full.patched
  make_text_pair 21000 67 "$full_original" "$full_patched"
  mcopy -i "$work/d.img$partition" "$full_original" ::/DATA.TXT || exit 2
  printf 'data.txt old1 new2' >"$work/c/OUT/FULL.TAI"
}

# The interrupt key during runs on a 2 MB file (about 2.5 s each), with
# BREAK ON (RUN.COM switches it on) and, in the runs marked off, BREAK OFF:
# just before the program starts, RUN.COM's /HOST=K has the host send the
# key of that run through QEMU's monitor the run's delay after it answers,
# so that the keys fall in the pass, around the delete and in the copy;
# after it, "HOST.COM W" waits until the key has gone and empties the
# keyboard, so that none falls in the next run.
key_runs=(K1:0.5:ctrl-c K2:0.8:ctrl-c K3:1.3:ctrl-c K4:1.9:ctrl-c K5:0.6:ctrl-pause K6:1.5:ctrl-pause
  K7:0.5:ctrl-c:off K8:1.3:ctrl-c:off K9:1.9:ctrl-c:off K10:0.8:ctrl-pause:off)
stage_interrupt_key_runs() {
  local run name option
  key_original=$work/key.original key_patched=$work/key.patched
  make_text_pair 26000 67 "$key_original" "$key_patched"
  for run in "${key_runs[@]}"; do
    name=${run%%:*} option=""
    [[ $run == *:off ]] && option=" /BREAKOFF"
    mkdir -p "$work/c/$name"
    cp "$key_original" "$work/c/$name/DATA.TXT"
    printf 'data.txt old1 new2' >"$work/c/OUT/$name.TAI"
    printf 'C:\r\nCD \\%s\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\%s /HOST=K%s > C:\\OUT\\%s.CON\r\nC:\\HOST.COM W\r\nCD \\\r\n' \
      "$name" "$name" "$option" "$name" >>"$batch"
  done
}

# Whatever the key met, the run ends as one of three: a failure with the
# file untouched (the key in the pass); a success, the file patched and no
# "temp.tf_" (the key held); or, when the interpreter gave up the copy for
# the key (BREAK is the user's while it copies), a failure with "temp.tf_"
# holding the whole text. Never an exit without the message and status 1,
# nor a file patched in part, nor break checking left other than the user's,
# nor any byte in the redirected output but the message of a failure.
judge_interrupt_key_runs() {
  local run name outcomes="" status data temporary user
  verdict=()
  for run in "${key_runs[@]}"; do
    name=${run%%:*} user=1
    [[ $run == *:off ]] && user=0
    rm -f "$work/key.data" "$work/key.temporary"
    mcopy -n -i "$tools_image" "::/$name/DATA.TXT" "$work/key.data" 2>/dev/null
    mcopy -n -i "$tools_image" "::/$name/TEMP.TF_" "$work/key.temporary" 2>/dev/null
    read -r status _ after < <(tr -d '\r' 2>/dev/null <"$work/c/OUT/$name.STA")
    [ "${after:-}" = "$user" ] || fail "$name: break checking ${after:-unknown} after the run, not the user's $user"
    if [ "${status:-}" = 0 ]; then
      cmp -s "$work/key.data" "$key_patched" || fail "$name: exit 0, DATA.TXT not the patched text"
      [ ! -e "$work/key.temporary" ] || fail "$name: exit 0, TEMP.TF_ left"
      [ -s "$work/c/OUT/$name.CON" ] && fail "$name: exit 0 with output $(od -An -c "$work/c/OUT/$name.CON" | tr -s ' \n' ' ')"
      outcomes+=" $name:patched"
    elif [ "${status:-}" = 1 ]; then
      printf 'Brimzel error...\r\n' | cmp -s - "$work/c/OUT/$name.CON" ||
        fail "$name: exit 1, output not the message alone: $(od -An -c "$work/c/OUT/$name.CON" | tr -s ' \n' ' ')"
      if cmp -s "$work/key.data" "$key_original"; then
        outcomes+=" $name:refused"
      elif cmp -s "$work/key.temporary" "$key_patched"; then
        outcomes+=" $name:copy-given-up"
      else
        fail "$name: exit 1, DATA.TXT changed and TEMP.TF_ not the whole text"
      fi
    else
      fail "$name: exit status ${status:-none}"
    fi
  done
  write_verdict interrupt_key_during_a_run "${outcomes# }"
}

# The runs on B:, for the named file from A:\NAMED (on the image CASES)
# and for B:\W current: the message alone, the diskette unchanged, and
# "temp.tf_" whole where it could be written (TEMPORARY, a "files after"
# column for A:\NAMED). UNMET, when given, says why the drive was not
# as KIND says, and fails both.
judge_diskette_runs() {  # judge_diskette_runs OUT CASES DISKETTE NAMED TEMPORARY CURRENT KIND [UNMET]
  local out=$1 cases=$2 diskette=$3 named=$4 temporary=$5 current=$6 kind=$7 unmet=${8:-}
  verdict=()
  [ -z "$unmet" ] || fail "$unmet"
  check_run "$out/$named" 1 "$message"
  check_folder "$cases" "$named" "$temporary"
  check_folder "$diskette" W 'DATA.TXT=OLD1\r\n'
  write_verdict "critical_error_on_${kind}_for_the_named_file"
  verdict=()
  [ -z "$unmet" ] || fail "$unmet"
  check_run "$out/$current" 1 "$message"
  check_folder "$diskette" W 'DATA.TXT=OLD1\r\n'
  write_verdict "critical_error_on_${kind}_for_the_current_directory"
}

# The copy's interpreter found as \COMMAND.COM on the current drive, with
# COMSPEC unset: IMAGE's FOLDER holds the patched text alone.
judge_unnamed_interpreter() {  # judge_unnamed_interpreter OUT_BASE IMAGE FOLDER
  verdict=()
  check_run "$1" 0 -
  check_folder "$2" "$3" 'DATA.TXT=NEW2\r\n'
  write_verdict interpreter_unnamed_is_found_on_the_current_drive
}

# The program started by COMMAND /C: the console CONSOLE shows, the patched
# text alone in FOLDER on IMAGE.
judge_command_c() {  # judge_command_c CONSOLE_FILE CONSOLE IMAGE FOLDER
  verdict=()
  check_bytes console "$1" "$2"
  check_folder "$3" "$4" 'DATA.TXT=NEW2\r\n'
  write_verdict run_through_command_c
}

judge_real_cases() {
  local out=$work/c/OUT
  judge_diskette_runs "$out" "$cases_image" "$work/b.img" R1 'temp.tf_=NEW2\r\n' R2 a_write_protected_diskette
  local unmet=""
  [ -f "$work/diskette_taken_out" ] || unmet="QEMU never showed B: empty"
  judge_diskette_runs "$out" "$cases_image" "$work/b.img" R6 - R7 a_drive_with_no_diskette "$unmet"
  judge_unnamed_interpreter "$out/R3" "$tools_image" R3

  verdict=()
  check_bytes console "$out/R4.CON" ''
  check_folder "$cases_image" R4 'DATA.TXT=NEW2\r\n'
  write_verdict run_from_a_called_batch_file

  # SvarCOM writes CR LF of its own for COMMAND /C: the program's part is
  # nothing at all.
  if [ "$system" = svardos ]; then
    judge_command_c "$out/R5.CON" '\r\n' "$cases_image" R5
  else
    judge_command_c "$out/R5.CON" '' "$cases_image" R5
  fi

  judge_full_disk "$work/d.img$partition" "$full_original" "$full_patched" "$out/FULL"
  judge_interrupt_key_runs
}

# The 1984 diskette, without its interpreter (kept as $work/COMMAND.COM),
# its programs and its start-up files.
make_msdos2_diskette() {  # make_msdos2_diskette IMAGE
  cp "$systems/msdos4m/DISK1.IMG" "$1" && chmod u+w "$1" || exit 2
  mcopy -n -i "$1" ::/COMMAND.COM "$work/COMMAND.COM" || exit 2
  mdel -i "$1" ::/COMMAND.COM ::/README ::/COMMANDS.DOC ::/SM.DOC ::/SM.INI ::/AUTOEXEC.BAT ::/CONFIG.SYS
  mdeltree -i "$1" ::/BIN
}

# The DOS-only cases the DOS 2 kernel can hold: a run through COMMAND /C,
# the copy's interpreter run by RUN.COM with the tail as it stands, since
# that COMMAND.COM keeps a blank typed before ">" in the program's tail,
# and a real full disk, the cases' diskette.
# It has no CALL. Run as a child with no COMSPEC in its environment, it
# never comes back (the named file is deleted by then, "temp.tf_" holds
# the text), so the interpreter found as \COMMAND.COM with COMSPEC unset
# is not run there. No critical error is raised there either: that
# kernel has no INT 24h (its IBMDOS.COM and IBMBIO.COM hold no such
# instruction) and hands disk errors to its hard-error daemon (HE_DAEM,
# or the session manager), which asks the user; without one it stops
# ("HardErr: no handler"), and a write-protected or an empty diskette
# drive in Bochs hangs the run.
stage_msdos2_real_cases() {
  printf 'OLD1\r\n' >"$work/old"
  mmd -i "$cases_image" ::/R5
  mcopy -i "$cases_image" "$work/old" ::/R5/DATA.TXT
  printf '/C BRIMZEL data.txt old1 new2' >"$work/c/OUT/R5.TAI"
  printf 'A:\r\nCD \\R5\r\nRUN A:\\DOS\\COMMAND.COM B:\\OUT\\R5 > B:\\OUT\\R5.CON\r\n' >>"$batch"
}

# The disk fills: A:'s root holds a DATA.TXT of half the space the staged
# cases leave, so that "temp.tf_" cannot fit beside it. A 360 KB diskette
# has no room to keep both for the cases after it, so the run comes first
# and the batch file moves what it left to B:.
stage_msdos2_full_disk_run() {
  printf 'data.txt old1 new2' >"$work/c/OUT/FULL.TAI"
  printf 'A:\r\nCD \\\r\nRUN B:\\BRIMZEL.COM B:\\OUT\\FULL > B:\\OUT\\FULL.CON\r\n' >>"$batch"
  # COPY skips a file of no bytes, which "temp.tf_" is when the first
  # write found the disk full; TYPE copies that too (the text has no ^Z).
  printf 'COPY DATA.TXT B:\\OUT\\FULL.DAT\r\nTYPE TEMP.TF_ > B:\\OUT\\FULL.TMP\r\nDEL DATA.TXT\r\nDEL TEMP.TF_\r\n' >>"$batch"
}

# Once every case is staged, the file itself.
stage_msdos2_full_disk() {
  local free
  free=$(mdir -i "$cases_image" ::/ | awk '/bytes free/ { gsub(/[^0-9]/, ""); print }')
  full_original=$work/full.original full_patched=$work/full.patched
  make_text_pair $((free / 2 / 80)) 67 "$full_original" "$full_patched"
  mcopy -i "$cases_image" "$full_original" ::/DATA.TXT || exit 2
}

# The 1984 COMMAND.COM, too, writes CR LF for COMMAND /C.
judge_msdos2_real_cases() {
  judge_command_c "$work/c/OUT/R5.CON" '\r\n' "$cases_image" R5
  judge_full_disk "$tools_image" "$full_original" "$full_patched" "$work/c/OUT/FULL" \
    OUT/FULL.DAT OUT/FULL.TMP
}

# MEM1.TXT and MEM2.TXT in OUT, FREEMEM's walks of the memory chain, agree.
judge_free_memory() {  # judge_free_memory OUT NAME
  local mem1 mem2
  verdict=()
  mem1=$(tr -d '\r' 2>/dev/null <"$1/MEM1.TXT") mem2=$(tr -d '\r' 2>/dev/null <"$1/MEM2.TXT")
  [ -n "$mem1" ] && [ "$mem1" = "$mem2" ] || fail "free paragraphs and blocks were '$mem1' before the runs, '$mem2' after"
  write_verdict "$2" "free paragraphs and blocks $mem1"
}

# Sends COMMAND to QEMU's monitor and asks for floppy1 until its line
# holds TEXT, for 20 s at most; true when it did.
monitor_until() {  # monitor_until COMMAND TEXT
  local line tries=0
  echo "$1" >&6
  while [ $((tries += 1)) -le 20 ]; do
    echo 'info block floppy1' >&6
    while IFS= read -r -t 1 line <&7; do
      echo "$line" >>"$work/monitor.log"
      [[ $line == *"$2"* ]] && return 0
    done
  done
  return 1
}

# QEMU with COM1 and its monitor on pipes, to take B:'s diskette out when
# HOST.COM asks: it writes "E" to COM1 and waits for a byte back, sent once
# the monitor shows the drive empty. "I" puts the next protected run's
# diskette in, writable; "P" has it write-protected that run's delay later.
boot_qemu() {
  local pipe byte line emptied tries protect_run=0 protected="" diskette
  for pipe in serial.in serial.out monitor.in monitor.out; do mkfifo "$work/$pipe" || exit 2; done
  exec 4<>"$work/serial.in" 5<>"$work/serial.out" 6<>"$work/monitor.in" 7<>"$work/monitor.out"
  timeout 300 "${qemu_dos[@]}" -drive if=floppy,index=1,file="$work/b.img",format=raw,readonly=on \
    -serial pipe:"$work/serial" -monitor pipe:"$work/monitor" \
    -drive if=floppy,index=0,file="$cases_image",format=raw \
    -drive if=ide,index=0,file="$work/c.img",format=raw \
    -drive if=ide,index=1,file="$work/d.img",format=raw >"$work/emulator.log" 2>&1 </dev/null &
  local emulator=$!
  local key_run=0 run key_sender=""
  while kill -0 "$emulator" 2>/dev/null; do
    IFS= read -r -n 1 -t 1 byte <&5 || continue
    echo "$byte $(date +%s.%N)" >>"$work/host.log"
    if [ "$byte" = K ]; then
      run=${key_runs[key_run]}
      key_run=$((key_run + 1))
      printf G >&4
      # QEMU lets the key go 100 ms after it is pressed: W waits for that too.
      (sleep "$(cut -d: -f2 <<<"$run")" && echo "sendkey $(cut -d: -f3 <<<"$run")" >&6 && sleep 0.3) &
      key_sender=$!
      continue
    fi
    if [ "$byte" = I ]; then
      protected=${protect_runs[protect_run]}
      protect_run=$((protect_run + 1))
      diskette=$work/${protected%%:*}.img
      monitor_until "change floppy1 $diskette raw read-write" "$diskette" || echo "QEMU never showed $diskette in B:" >>"$work/monitor.log"
      printf G >&4
      continue
    fi
    if [ "$byte" = P ] && [ "${protected#*:}" = 0 ]; then
      monitor_until "change floppy1 $diskette raw read-only" "read-only" || echo "QEMU never showed $diskette write-protected" >>"$work/monitor.log"
      printf G >&4
      continue
    fi
    if [ "$byte" = P ]; then
      printf G >&4
      (sleep "${protected#*:}" && echo "change floppy1 $diskette raw read-only" >&6) &
      key_sender=$!
      continue
    fi
    if [ "$byte" = W ]; then
      wait "$key_sender"
      printf G >&4
      continue
    fi
    [ "$byte" = E ] || continue
    echo 'eject -f floppy1' >&6
    emptied=no tries=0
    while [ "$emptied" = no ] && [ $((tries += 1)) -le 20 ]; do
      echo 'info block floppy1' >&6
      while IFS= read -r -t 1 line <&7; do
        echo "$line" >>"$work/monitor.log"
        [[ $line == *"not inserted"* ]] && emptied=yes
      done
    done
    [ "$emptied" = yes ] && touch "$work/diskette_taken_out"
    printf G >&4
  done
  wait "$emulator"
  exec 4>&- 5>&- 6>&- 7>&-
}

# Bochs here is built with its debugger, which waits for a command at the
# start ("c", from the file) and ends the run when its input ends: it
# reads a pipe that stays open, and the run ends when the end mark is on
# the tools diskette.
boot_bochs() {
  local emulator second
  echo c >"$work/bochs.commands"
  mkfifo "$work/bochs.input" || exit 2
  exec 3<>"$work/bochs.input"
  write_bochs_config "$work/bochsrc" "$cases_image" "$tools_image"
  SDL_VIDEODRIVER=dummy bochs -q -f "$work/bochsrc" -rc "$work/bochs.commands" \
    >"$work/emulator.log" 2>&1 <&3 &
  emulator=$!
  for ((second = 0; second < 300; second++)); do
    sleep 1
    kill -0 "$emulator" 2>/dev/null || break
    mdir -b -i "$tools_image" ::/OUT 2>/dev/null | grep -q END.TXT && break
  done
  # DOS has closed END.TXT; a moment more lets Bochs finish writing.
  sleep 1
  kill "$emulator" 2>/dev/null
  wait "$emulator" 2>/dev/null
  exec 3>&-
}

partition=@@1M
case $system in
  freedos | svardos)
    tools=C: interpreter='C:\COMMAND.COM'
    tools_image=$work/c.img$partition
    make_boot_floppy "$cases_image" "$systems/$system/KERNEL.SYS"
    make_hard_disk "$work/c.img" 64
    cp "$systems/$system/COMMAND.COM" "$work/c/COMMAND.COM"
    # FreeCOM takes the folder to reload itself from; SvarCOM refuses one.
    [ "$system" = freedos ] && shell_options='C:\ /E:1024 /P' || shell_options='/P'
    printf 'SHELL=C:\\COMMAND.COM %s\r\n' "$shell_options" >"$work/CONFIG.SYS"
    printf '@C:\\RUNALL.BAT\r\n' >"$work/AUTOEXEC.BAT"
    printf '@ECHO OFF\r\nSET PATH=C:\\\r\n' >"$batch"
    ;;
  msdos400)
    # Its own boot sector and hard disk layout; the defaults of 8 files and
    # drives up to E: are too few for the runs.
    tools=C: interpreter='C:\COMMAND.COM' partition=@@32256
    tools_image=$work/c.img$partition
    make_msdos4_boot_floppy "$cases_image"
    make_msdos4_hard_disk "$work/c.img" 64
    cp "$systems/msdos400/COMMAND.COM" "$work/c/COMMAND.COM"
    printf 'FILES=20\r\nBUFFERS=20\r\nLASTDRIVE=H\r\nSHELL=C:\\COMMAND.COM C:\\ /E:1024 /P\r\n' >"$work/CONFIG.SYS"
    printf '@C:\\RUNALL.BAT\r\n' >"$work/AUTOEXEC.BAT"
    printf '@ECHO OFF\r\nSET PATH=C:\\\r\n' >"$batch"
    ;;
  msdos2)
    # Its COMMAND.COM has no CALL and no @, and starts a program named
    # with a drive or a folder as a change of drive: RUN.COM is found
    # through PATH.
    # Its COMMAND.COM, run as a child, makes the drive it was loaded from
    # the current one: the copy's interpreter is on the cases' drive, in a
    # folder, so that the root holds none.
    tools=B: interpreter='A:\DOS\COMMAND.COM' run_command=RUN
    tools_image=$work/b.img
    make_msdos2_diskette "$cases_image"
    cp "$work/COMMAND.COM" "$work/c/COMMAND.COM"
    mmd -i "$cases_image" ::/DOS
    mcopy -i "$cases_image" "$work/COMMAND.COM" ::/DOS/COMMAND.COM
    mformat -C -f 360 -i "$tools_image" :: || exit 2
    printf 'BUFFERS=20\r\nFILES=20\r\nSHELL=B:\\COMMAND.COM /P\r\n' >"$work/CONFIG.SYS"
    printf 'B:\r\nRUNALL\r\n' >"$work/AUTOEXEC.BAT"
    printf 'ECHO OFF\r\nSET PATH=B:\\\r\n' >"$batch"
    ;;
esac
mcopy -i "$cases_image" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/
printf 'SET COMSPEC=%s\r\n' "$interpreter" >>"$batch"
nasm -f bin -o "$work/c/FREEMEM.COM" "$here/free_memory.asm" || exit 2
printf 'FREEMEM > %s\\OUT\\MEM1.TXT\r\n' "$tools" >>"$batch"
real_table=$here/real_dos_cases.tsv
[ "$system" = msdos2 ] && stage_msdos2_full_disk_run
stage_cases "$table" || exit 2
stage_cases "$real_table" || exit 2
if [ "$system" = msdos2 ]; then stage_msdos2_real_cases; else stage_real_cases; fi
stage_old_processor "$(dirname "$launcher")/OLDCPU.COM" OLDCPU
[ "$system" = msdos2 ] && stage_msdos2_full_disk
printf 'A:\r\nCD \\\r\nFREEMEM > %s\\OUT\\MEM2.TXT\r\n' "$tools" >>"$batch"
[ "$system" = msdos400 ] && stage_spellings
[ "$system" = msdos2 ] || stage_protected_during_copy
# The end mark tells a run that got through the batch from one cut short.
printf 'ECHO END > %s\\OUT\\END.TXT\r\n%s:\r\nQUIT\r\n' "$tools" "${tools%:}" >>"$batch"
mcopy -s -i "$tools_image" "$work/c/"* ::/ || exit 2

started=$(date +%s)
case $system in
  freedos | svardos | msdos400) boot_qemu ;;
  msdos2) boot_bochs ;;
esac
echo "$system ran $(wc -l <"$work/folders") cases in $(($(date +%s) - started)) s"
mcopy -s -n -o -i "$tools_image" ::/OUT "$work/c/" 2>/dev/null
[ -f "$work/c/OUT/END.TXT" ] || echo "the DOS run did not reach the end of its batch file"

judge_cases "$table" "$real_table"
if [ "$system" = msdos2 ]; then judge_msdos2_real_cases; else judge_real_cases; fi
[ "$system" = msdos400 ] && judge_spellings
[ "$system" = msdos2 ] || judge_protected_during_copy
judge_old_processor OLDCPU
judge_free_memory "$work/c/OUT" free_memory_is_the_same_after_the_runs
summarize_verdicts "$system"
