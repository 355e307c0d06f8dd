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
source "$(dirname "$0")/../e2e/table.sh"

rm -rf "$work"
mkdir -p "$work/c/OUT" "$work/verdicts" "$work/after" || exit 2
work=$(realpath "$work")
cp "$brimzel" "$work/c/BRIMZEL.COM"
cp "$launcher" "$work/c/RUN.COM"
cp "$critical" "$work/c/CRITERR.COM"
image=$work/a.img
mkfs.fat -C "$image" 1440 >/dev/null || exit 2
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1

dos_name() { tr 'a-z/' 'A-Z\\' <<<"$1"; }
image_path() { tr 'a-z' 'A-Z' <<<"$1"; }

add_entry() {  # add_entry FOLDER ENTRY
  parse_entry "$2"
  local target=::/$1/$(image_path "$entry_name")
  case $entry_kind in
    dir) mmd -i "$image" "$target" ;;
    link) return 1 ;;
    *)
      printf '%b' "$entry_content" >"$work/content"
      mcopy -i "$image" "$work/content" "$target" ;;
  esac
  local attributes=""
  for flag in $entry_flags; do
    case $flag in
      readonly) attributes+=" +r" ;;
      hidden) attributes+=" +h" ;;
      system) attributes+=" +s" ;;
    esac
  done
  [ -z "$attributes" ] || mattrib -i "$image" $attributes "$target"
}

# The batch file that runs the cases: each in its own folder, its
# environment set for it alone.
batch=$work/c/RUNALL.BAT
printf '@ECHO OFF\r\n' >"$batch"
number=0
declare -A folder_of
while IFS= read -r name; do
  number=$((number + 1))
  folder=C$number
  folder_of[$name]=$folder
  echo "$folder $name" >>"$work/folders"
  read_case "$table" "$name"
  mmd -i "$image" "::/$folder"
  while IFS= read -r entry; do
    add_entry "$folder" "$entry" || echo "FAIL $name: the entry '$entry' cannot be made on DOS" >"$work/verdicts/$name"
  done < <(list_entries "$case_before")
  printf '%b' "$(expand_repeats "$case_tail")" >"$work/c/OUT/$number.TAI"
  restore=()
  if [ -n "${case_environment:-}" ]; then
    while IFS= read -r setting; do
      printf 'SET %s\r\n' "$setting" >>"$batch"
      restore+=("${setting%%=*}")
    done < <(tr '|' '\n' <<<"$case_environment")
  fi
  printf 'A:\r\nCD \\%s\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\%s > C:\\OUT\\%s.CON\r\n' \
    "$folder" "$number" "$number" >>"$batch"
  for variable in "${restore[@]}"; do
    [ "$variable" = COMSPEC ] && printf 'SET COMSPEC=Z:\\COMMAND.COM\r\n' >>"$batch" ||
      printf 'SET %s=\r\n' "$variable" >>"$batch"
  done
done < <(cases_for "$table" dos)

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
imgmount a "$image" -t floppy
imgmount b "$full_image" -t floppy
c:
call RUNALL.BAT
exit
CONF
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TERM=dumb \
  timeout 240 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 </dev/null
echo "DOSBox ran $number cases (exit $?)"

# Reading back: every file a case left, its bytes and its attributes.
for name in "${!folder_of[@]}"; do
  folder=${folder_of[$name]}
  number=${folder#C}
  [ -e "$work/verdicts/$name" ] && continue
  read_case "$table" "$name"
  verdict=()
  fail() { verdict+=("$*"); }
  mcopy -s -n -i "$image" "::/$folder" "$work/after/" 2>/dev/null
  actual_tree=$(mdir -a -/ -b -i "$image" "::/$folder" 2>/dev/null |
    sed -e "s|^::/$folder/||" -e 's|/$||' | while IFS= read -r path; do
      [ -d "$work/after/$folder/$path" ] && echo "$path/" || echo "$path"
    done | sort)
  listing_matches=yes
  check_listing "$actual_tree" "$case_after" fold || listing_matches=no
  while IFS= read -r entry; do
    parse_entry "$entry"
    [ "$entry_kind" = file ] || continue
    path=$work/after/$folder/$(image_path "$entry_name")
    if [ ! -f "$path" ]; then
      [ "$listing_matches" = yes ] && fail "$entry_name could not be read back from the image"
      continue
    fi
    check_bytes "$entry_name" "$path" "$entry_content"
    attributes=$(mattrib -i "$image" "::/$folder/$(image_path "$entry_name")" | cut -c1-10)
    for flag in readonly hidden system; do
      letter=$(case $flag in readonly) echo R ;; hidden) echo H ;; system) echo S ;; esac)
      has=no
      [[ $attributes == *$letter* ]] && has=yes
      wants=no
      [[ $entry_flags == *" $flag "* ]] && wants=yes
      [ "$has" = "$wants" ] || fail "$entry_name: attribute $flag is $has, expected $wants"
    done
  done < <(list_entries "$case_after")

  report=$(tr -d '\r' <"$work/c/OUT/$number.STA" 2>/dev/null)
  read -r status before after <<<"$report"
  [ "${status:-none}" = "$case_status" ] || fail "exit status ${status:-none}, expected $case_status"
  [ "${after:-}" = 1 ] || fail "break checking was ${after:-unknown} after the run, not the user's 1"
  check_bytes console "$work/c/OUT/$number.CON" "${case_console/#-/}"

  if [ ${#verdict[@]} -eq 0 ]; then
    echo "ok $name" >"$work/verdicts/$name"
  else
    (IFS=';' && echo "FAIL $name: ${verdict[*]}") >"$work/verdicts/$name"
  fi
done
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
if [ ${#full_verdict[@]} -eq 0 ]; then
  echo "ok disk_fills_while_writing_the_temporary_file ($(stat -c %s "$work/full.temporary" 2>/dev/null || echo 0) bytes of TEMP.TF_ readable)"
else
  (IFS=';' && echo "FAIL disk_fills_while_writing_the_temporary_file: ${full_verdict[*]}")
fi >"$work/verdicts/disk_fills_while_writing_the_temporary_file"

answer=$(tr -d '\r\n' <"$work/c/OUT/CRIT.STA" 2>/dev/null)
if [ "$answer" = 3 ]; then
  echo "ok critical_error_is_answered_as_failure"
else
  echo "FAIL critical_error_is_answered_as_failure: the handler answered '${answer:-nothing}', not 3 (fail)"
fi >"$work/verdicts/critical_error_is_answered_as_failure"

passed=$(grep -l '^ok' "$work"/verdicts/* 2>/dev/null | wc -l)
failed=$(grep -L '^ok' "$work"/verdicts/* 2>/dev/null | wc -l)
cat "$work"/verdicts/* | grep -v '^ok' || true
echo "dos: $passed passed, $failed failed"
