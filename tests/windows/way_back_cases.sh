#!/usr/bin/env bash
# The way back after a crash, as the manual gives it for Windows, typed in
# cmd under Wine: the real program is ended with TerminateProcess at several
# moments of its replacing stage, then the state is read as the manual tells
# the user to read it (DIR: the file missing, shorter than "temp.tf_", or
# whole), and the manual's commands for that state, taken from its source,
# run in cmd; after the commands for a missing or shorter file, the commands
# for a whole one only when DIR shows the two the same size. Afterwards the
# file must hold a whole text (the patched one when the run had deleted it;
# where it was whole, the bytes it held, so that a later run made from
# another folder is never undone), keep its attributes, leave no "temp.tf_",
# and take the next run. Then the same with the file held open by a viewer
# while the commands are typed, and on a full disk: the copy fails, DIR
# shows it, "temp.tf_" stays, and the commands typed again work.
#   way_back_cases.sh BRIMZEL.EXE TERMINATOR.EXE MANUAL
set -u
binary=$(realpath "$1") terminator=$(realpath "$2") manual=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
source "$here/../e2e/common.sh"
source "$here/../e2e/way_back_steps.sh"
export WINEDEBUG=-all
unset DISPLAY

make_work /tmp/bzwback.XXXXXX
small=$work/small
at_exit 'umount "$small" 2>/dev/null'
cd "$work" || exit 2
case_name=""
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Large enough that the copy back takes a while, so that a moment inside it
# can be caught.
awk 'BEGIN { for (n = 0; n < 400000; ++n)
  printf "LINE %07d KEEP %s ....................................\r\n", n, (n % 4 ? "ABC" : "OLD1") }' >original
sed 's/OLD1/NEW2/' original >patched
size=$(stat -c %s patched)

new_case() {  # new_case NAME [FILE-FOLDER]: the file is FOLDER/data.txt
  case_name=$1
  rm -rf run other
  mkdir run other
  folder=${2:-$work/run}
  cp original "$folder/data.txt"
  name=$(windows_path "$folder/data.txt")
  [ "$folder" = "$work/run" ] && name=data.txt
}

# cmd in the run's folder, reading LINES as typed commands; its output in
# cmd.out.
type_in_cmd() {  # type_in_cmd LINES
  printf '%s\n' "$1" | sed 's/$/\r/' >run/typed.bat
  (cd run && wine cmd /c typed.bat) >cmd.out 2>/dev/null
}
attributes_of() {  # attributes_of NAME: as ATTRIB shows them
  type_in_cmd "@attrib $1"
  tr -d '\r' <cmd.out | sed -n 's/^\([A-Z ]*[A-Z]\)  *[A-Z]:\\.*/\1/p' | tr -d ' '
}

# What DIR shows of the file and of "temp.tf_", as the user reads it: the
# size on each one's line, none for a name it does not list.
sizes_shown() {  # sizes_shown: sets file_size and temporary_size
  local base=${name##*\\}
  file_size=$(tr -d '\r' <cmd.out | awk -v n="$base" '$NF == n && $(NF-1) ~ /^[0-9,]+$/ { gsub(",", "", $(NF-1)); print $(NF-1) }' | tail -1)
  temporary_size=$(tr -d '\r' <cmd.out | awk '$NF == "temp.tf_" && $(NF-1) ~ /^[0-9,]+$/ { gsub(",", "", $(NF-1)); print $(NF-1) }' | tail -1)
}
state_shown() {
  sizes_shown
  if [ -z "$temporary_size" ]; then
    echo none
  elif [ -z "$file_size" ]; then
    echo missing
  elif [ "$file_size" -lt "$temporary_size" ]; then
    echo short
  else
    echo whole
  fi
}

# The manual's commands for a missing or shorter file, then those for a
# whole one, but only once DIR shows the copy as long as "temp.tf_".
type_copy_back() {
  local steps
  steps=$(way_back_steps "$manual" "windows copy" "$name") || { fail "no commands for a copy"; return 1; }
  type_in_cmd "$steps"
  cp cmd.out copy.out
  sizes_shown
  [ -n "$file_size" ] && [ "$file_size" = "$temporary_size" ] || return 1
  type_whole
}
type_whole() {
  local steps
  steps=$(way_back_steps "$manual" "windows whole" "$name") || { fail "no commands for a whole file"; return 1; }
  type_in_cmd "$steps"
}

# A moment may pass between two looks, on a busy machine: the run is tried
# again, on a fresh copy of the file, up to five times.
terminate_at() {  # terminate_at MOMENT: the outcome in $ended
  local try
  for try in 1 2 3 4 5; do
    [ "$try" = 1 ] || new_case "$case_name" "$folder"
    ended=$(cd run && wine "$terminator" "$1" "$name" "$size" "$(windows_path "$binary")" \
      "$name" old1 new2 2>/dev/null | tr -d '\r')
    [ "$ended" = terminated ] && return
  done
}

check_put_back() {  # check_put_back EXPECTED ATTRIBUTES
  local file=$folder/data.txt
  [ -e run/temp.tf_ ] && fail "temp.tf_ is still there"
  if [ ! -f "$file" ]; then
    fail "the file is gone"
    return
  fi
  cmp -s "$file" "$1" || fail "the file holds $(stat -c %s "$file") bytes, not the text it should"
  local now
  now=$(attributes_of "$name")
  [ "$now" = "$2" ] || fail "the file's attributes are [$now], not [$2]"
  (cd run && wine "$binary" "$name" line lime >../next.out 2>/dev/null)
  [ $? = 0 ] && [ ! -s next.out ] && [ ! -e run/temp.tf_ ] || fail "the next run failed"
}

declare -A seen
for moment in read-only deleted partial copied writable; do
  new_case "ended at $moment"
  before=$(attributes_of "$name")
  terminate_at "$moment"
  if [ "$ended" != terminated ]; then
    echo "$case_name: the run ended before that moment"
    seen[ended]=$((${seen[ended]:-0} + 1))
    continue
  fi
  type_in_cmd "dir $name temp.tf_"
  state=$(state_shown)
  case_name="$case_name (file $state)"
  seen[$state]=$((${seen[$state]:-0} + 1))
  case $state in
    none)
      cmp -s run/data.txt original || cmp -s run/data.txt patched || fail "no temp.tf_, and the file is not whole"
      continue ;;
    missing | short)
      cmp -s run/temp.tf_ patched || fail "temp.tf_ does not hold the whole patched text"
      type_copy_back || fail "the copy did not come back whole: $(tr -d '\r' <copy.out | grep -v '^$' | head -c 300)"
      check_put_back patched "$before" ;;
    whole)
      # A later run from another folder, where the file takes one.
      (cd other && wine "$binary" "$(windows_path "$work/run/data.txt")" keep kept >/dev/null 2>&1) &&
        seen[later]=$((${seen[later]:-0} + 1))
      cp run/data.txt expected
      type_whole
      check_put_back expected "$before" ;;
  esac
done
for state in missing whole later; do
  [ "${seen[$state]:-0}" -gt 0 ] || fail "no moment left the file $state"
done
echo "moments left the file: missing ${seen[missing]:-0}, short ${seen[short]:-0}," \
  "whole ${seen[whole]:-0} (patched again by a later run ${seen[later]:-0}), no temp.tf_ ${seen[none]:-0};" \
  "ended first ${seen[ended]:-0}"

# A viewer holds the copy cut short open, sharing reads only, while the
# commands are typed: the copy fails, DIR shows it short, and "temp.tf_"
# stays; once the viewer lets go, the commands typed again work.
new_case "held open by a viewer"
before=$(attributes_of "$name")
terminate_at partial
type_in_cmd "dir $name temp.tf_"
if [ "$(state_shown)" = short ]; then
  rm -f ready stop
  (cd run && exec wine "$terminator" hold "$name" "$(windows_path "$work/ready")" \
    "$(windows_path "$work/stop")") >/dev/null 2>&1 &
  holder=$!
  for _ in $(seq 100); do [ -e ready ] && break; sleep 0.1; done
  [ -e ready ] || fail "the viewer did not hold the file"
  type_copy_back && fail "the commands went on though the copy failed"
  cmp -s run/temp.tf_ patched || fail "temp.tf_ does not hold the text after the failed copy"
  touch stop
  wait "$holder"
  type_copy_back || fail "typed again, the copy did not come back whole"
  check_put_back patched "$before"
else
  fail "the file was not left short: $(state_shown)"
fi

# A full disk under the file, cut off just after the delete.
full_disk() {
  if [ "$(id -u)" != 0 ]; then
    skip_part "the way back on a full disk: mounting a tmpfs needs root"
    return
  fi
  if ! { mkdir -p "$small" && mount -t tmpfs -o size=$((size * 3 / 2)) tmpfs "$small"; }; then
    skip_part "the way back on a full disk: no tmpfs could be mounted"
    return
  fi
  new_case "a full disk" "$small"
  before=$(attributes_of "$name")
  terminate_at deleted
  [ -e "$small/data.txt" ] && { fail "the run was not cut off with the file missing"; return; }
  dd if=/dev/zero of="$small/filler" bs=64k 2>/dev/null
  type_copy_back && fail "the commands went on though the disk was full"
  cmp -s run/temp.tf_ patched || fail "temp.tf_ does not hold the text after the failed copy"
  rm -f "$small/filler"
  type_copy_back || fail "typed again with room, the copy did not come back whole: $(tr -d '\r' <copy.out | grep -v '^$' | head -c 600)"
  check_put_back patched "$before"
}
full_disk

case_name=""
finish "way back"
