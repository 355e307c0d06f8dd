#!/usr/bin/env bash
# Two runs at once on the 1984 multitasking DOS, booted in Bochs: one run
# started in the background by DETACH, the other in the foreground a moment
# later, on one file of 600 lines of 59 bytes, from one folder and from two.
#   two_runs_at_once.sh BRIMZEL.COM WORK
# Whatever the order they meet in, no text may be lost: the file ends
# holding the patches of one run or of both, applied one after the other;
# the foreground run prints nothing or the message alone; nothing is left
# read-only, and no lock file. A run may fail, with the file as it was
# (the background run's command interpreter may not fit beside the
# waiting run): then a "temp.tf_" it leaves holds its whole patched text.
# At least one case in each group has both runs patch.
set -u
work=$2
here=$(dirname "$(realpath "$0")")
rm -rf "$work"
source "$here/real_dos.sh"
need_dos_systems "  msdos4m/DISK1.IMG: the 1984 multitasking MS-DOS 4.00 beta diskette, v4.0-ozzie/bin/DRDOS1_IMD.img
    in github.com/microsoft/MS-DOS (MIT)
" bochs mkfs.fat mcopy
brimzel=$(realpath "$1")
source "$here/table_on_disk.sh"
mkdir -p "$work/verdicts" "$work/after" "$work/out" || exit 2
work=$(realpath "$work")
cases_image=$work/a.img tools_image=$work/b.img

# The boot diskette keeps DETACH and SLEEP of its programs; its own
# COMMAND.COM is the interpreter, from B:, and the copy's, from A:\DOS.
cp "$systems/msdos4m/DISK1.IMG" "$cases_image" && chmod u+w "$cases_image" || exit 2
mcopy -n -i "$cases_image" ::/COMMAND.COM "$work/COMMAND.COM" || exit 2
mdel -i "$cases_image" ::/COMMAND.COM ::/README ::/COMMANDS.DOC ::/SM.DOC ::/SM.INI ::/AUTOEXEC.BAT ::/CONFIG.SYS
for program in $(mdir -b -i "$cases_image" ::/BIN | sed 's|.*/||'); do
  case $program in DETACH.EXE | SLEEP.EXE) ;; *) mdel -i "$cases_image" "::/BIN/$program" ;; esac
done
mmd -i "$cases_image" ::/DOS
mcopy -i "$cases_image" "$work/COMMAND.COM" ::/DOS/COMMAND.COM
printf 'BUFFERS=20\r\nFILES=20\r\nSHELL=B:\\COMMAND.COM /P\r\n' >"$work/CONFIG.SYS"
printf 'B:\r\nRUNALL\r\n' >"$work/AUTOEXEC.BAT"
mcopy -i "$cases_image" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" ::/
mformat -C -f 360 -i "$tools_image" :: || exit 2
mmd -i "$tools_image" ::/OUT
mcopy -i "$tools_image" "$work/COMMAND.COM" "$brimzel" ::/

# 600 lines of 59 bytes, and what each patch, and both, make of them.
original=$work/original
make_text_pair 600 42 "$original" "$work/patched.a"
sed 's/XXXX/YYYY/g' "$original" >"$work/patched.b"
sed 's/XXXX/YYYY/g' "$work/patched.a" >"$work/patched.ab"

# NAME DRIVE FOLDER_A FOLDER_B DELAY TAIL_B: run A patches DATA.TXT in
# FOLDER_A "old1 new2"; run B starts DELAY seconds later in FOLDER_B on the
# same file with TAIL_B ("xxxx yyyy", or "old1 new2", the plain double run).
# A 360 KB diskette holds four such folders, so the two-folder cases go on B:.
cases=(
  O1 A: O1 O1 0.3 'xxxx yyyy'
  O2 A: O2 O2 0.5 'xxxx yyyy'
  O3 A: O3 O3 0.7 'xxxx yyyy'
  O4 A: O4 O4 0.5 'old1 new2'
  T1 B: T1 U1 0.3 'xxxx yyyy'
  T2 B: T2 U2 0.5 'xxxx yyyy'
)
batch=$work/RUNALL.BAT
printf 'ECHO OFF\r\nSET PATH=B:\\;A:\\BIN\r\nSET COMSPEC=A:\\DOS\\COMMAND.COM\r\n' >"$batch"
for ((i = 0; i < ${#cases[@]}; i += 6)); do
  name=${cases[i]} drive=${cases[i + 1]} folder_a=${cases[i + 2]} folder_b=${cases[i + 3]}
  delay=${cases[i + 4]} tail_b=${cases[i + 5]}
  image=$cases_image
  [ "$drive" = B: ] && image=$tools_image
  mmd -i "$image" "::/$folder_a"
  mcopy -i "$image" "$original" "::/$folder_a/DATA.TXT"
  name_b=data.txt
  if [ "$folder_a" != "$folder_b" ]; then
    mmd -i "$image" "::/$folder_b"
    name_b="..\\$folder_a\\data.txt"
  fi
  # The beta's COMMAND.COM wants a blank before ">". The next case starts
  # once the background run has had time to end.
  printf '%s\r\nCD \\%s\r\nDETACH BRIMZEL.COM data.txt old1 new2\r\nCD \\%s\r\nSLEEP %s\r\n' \
    "$drive" "$folder_a" "$folder_b" "$delay" >>"$batch"
  printf 'BRIMZEL %s %s > B:\\OUT\\%s.CON\r\nSLEEP 30\r\nCD \\\r\n' "$name_b" "$tail_b" "$name" >>"$batch"
done
printf 'B:\r\nECHO END > B:\\OUT\\END.TXT\r\n' >>"$batch"
mcopy -i "$tools_image" "$batch" ::/ || exit 2

# Bochs, as run_real_dos.sh boots it: its debugger reads "c" and then a
# pipe that stays open; the run ends when the end mark is on B:.
echo c >"$work/bochs.commands"
mkfifo "$work/bochs.input" || exit 2
exec 3<>"$work/bochs.input"
write_bochs_config "$work/bochsrc" "$cases_image" "$tools_image"
started=$(date +%s)
SDL_VIDEODRIVER=dummy bochs -q -f "$work/bochsrc" -rc "$work/bochs.commands" \
  >"$work/emulator.log" 2>&1 <&3 &
emulator=$!
for ((second = 0; second < 300; second++)); do
  sleep 1
  kill -0 "$emulator" 2>/dev/null || break
  mdir -b -i "$tools_image" ::/OUT 2>/dev/null | grep -q END.TXT && break
done
sleep 1
kill "$emulator" 2>/dev/null
wait "$emulator" 2>/dev/null
exec 3>&-
echo "msdos2 ran $((${#cases[@]} / 6)) pairs of runs in $(($(date +%s) - started)) s"
mkdir -p "$work/c"
mcopy -s -n -o -i "$tools_image" ::/OUT "$work/c/" 2>/dev/null
out=$work/c/OUT
[ -f "$out/END.TXT" ] || echo "the DOS run did not reach the end of its batch file"

verdict=()
both_patched_one_folder=no both_patched_two_folders=no outcomes=""
for ((i = 0; i < ${#cases[@]}; i += 6)); do
  name=${cases[i]} drive=${cases[i + 1]} folder_a=${cases[i + 2]} folder_b=${cases[i + 3]}
  tail_b=${cases[i + 5]}
  image=$cases_image
  [ "$drive" = B: ] && image=$tools_image
  console=$(tr -d '\r' 2>/dev/null <"$out/$name.CON")
  case $console in '' | 'Brimzel error...') ;; *) fail "$name: the foreground run printed $console" ;; esac
  rm -f "$work/data"
  mcopy -n -i "$image" "::/$folder_a/DATA.TXT" "$work/data" 2>/dev/null
  found=""
  for text in ab a b; do
    cmp -s "$work/data" "$work/patched.$text" 2>/dev/null && found=${found:-$text}
  done
  if [ ! -f "$work/data" ]; then
    fail "$name: DATA.TXT is gone"
  elif [ -z "$found" ]; then
    fail "$name: DATA.TXT holds $(wc -c <"$work/data") bytes, the patches of neither run"
  fi
  # Both runs patched when both patches are in; for the double run, when
  # the foreground run printed nothing.
  both=no
  [ "$found" = ab ] && both=yes
  [ "$tail_b" = 'old1 new2' ] && [ "$found" = a ] && [ -z "$console" ] && both=yes
  if [ "$both" = yes ]; then
    [ "$folder_a" = "$folder_b" ] && both_patched_one_folder=yes || both_patched_two_folders=yes
  fi
  outcomes+=" $name:${found:-lost}${console:+,B-failed}"
  for folder in "$folder_a" "$folder_b"; do
    mdir -a -b -i "$image" "::/$folder" 2>/dev/null | grep -qi 'temp\.tf\$' && fail "$name: the lock file is left in $folder"
    mdir -a -b -i "$image" "::/$folder" 2>/dev/null | grep -qi 'temp\.tf_' || continue
    [[ $(mattrib -i "$image" "::/$folder/TEMP.TF_") == *R* ]] && fail "$name: a read-only TEMP.TF_ is left in $folder"
    rm -f "$work/temporary"
    mcopy -n -i "$image" "::/$folder/TEMP.TF_" "$work/temporary" 2>/dev/null
    whole=no
    for text in ab a b; do cmp -s "$work/temporary" "$work/patched.$text" && whole=yes; done
    [ "$whole" = yes ] || fail "$name: TEMP.TF_ in $folder holds no run's whole text"
  done
done
[ "$both_patched_one_folder" = yes ] || fail "no case in one folder had both runs patch"
[ "$both_patched_two_folders" = yes ] || fail "no case in two folders had both runs patch"
write_verdict two_runs_at_once "${outcomes# }"
cat "$work/verdicts/two_runs_at_once"
grep -q '^ok' "$work/verdicts/two_runs_at_once"
