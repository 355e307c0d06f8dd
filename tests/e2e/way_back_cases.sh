#!/usr/bin/env bash
# The way back after a crash, as the manual gives it for Linux, typed in sh:
# the real program is killed (SIGKILL, under strace) at each system call it
# makes, each time it makes it; then the state is read as the manual tells
# the user to read it (ls -l: the file missing, shorter than "temp.tf_" or
# read-only, or whole) and the manual's commands for that state, taken from
# its source, run in sh. Afterwards the file must hold a whole text (the
# patched one when the run had deleted it, and where it was whole, the very
# bytes it held, so that a later run made from another directory is never
# undone), keep its mode, leave no "temp.tf_" behind, and take the next run.
# The sweep runs twice: as the file system allows (the copy made without a
# name, so the file is missing or whole), and with that refused, so that a
# copy is cut short under its name. Then the commands on a full disk: they
# fail, keep "temp.tf_", and work once there is room.
#   way_back_cases.sh BRIMZEL MANUAL
set -u
binary=$(realpath "$1") manual=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
source "$here/way_back_steps.sh"
need strace
make_work /tmp/bzback.XXXXXX
small=$work/small
at_exit 'umount "$small" 2>/dev/null'
cd "$work" || exit 2
umask 022
# Not the mode a new file gets, so that a file that comes back without the
# mode it had is seen.
mode=640

# Several steps of the copy back; a KEEP on every line for the later run.
awk 'BEGIN { for (n = 0; n < 6000; ++n)
  printf "LINE %05d KEEP %s ....................................\r\n", n, (n % 4 ? "ABC" : "OLD1") }' >original
sed 's/OLD1/NEW2/' original >patched

fresh_run_directory() {  # fresh_run_directory [FILE-DIRECTORY]
  rm -rf run other
  mkdir -p run other "${1:-run/sub}"
  cp original "${1:-run/sub}/data.txt"
  chmod "$mode" "${1:-run/sub}/data.txt"
}

size_of() { stat -c %s "$1"; }
mode_of() { stat -c %a "$1"; }
same_as() { [ -f "$1" ] && cmp -s "$1" "$2"; }

# The state as ls -l shows it to the user, and the manual's name for the
# commands it calls for.
state_of() {  # state_of FILE
  if [ ! -e run/temp.tf_ ]; then
    echo none
  elif [ ! -e "$1" ]; then
    echo missing
  elif [ "$(size_of "$1")" -lt "$(size_of run/temp.tf_)" ] ||
    [ $(($(stat -c %#a "$1") & 0200)) = 0 ]; then
    echo short
  else
    echo whole
  fi
}
commands_for() { case $1 in missing | short) echo copy ;; *) echo "$1" ;; esac; }

# The manual's commands for STATE, typed in sh in the directory of the run.
type_way_back() {  # type_way_back STATE NAME
  local steps
  steps=$(way_back_steps "$manual" "linux $(commands_for "$1")" "$2" "$mode") ||
    { fail "the manual has no Linux commands for a file $1"; return 1; }
  (cd run && sh -c "$steps") >way_back.out 2>&1
}

# After the way back: what the file must hold, its mode, no "temp.tf_",
# and the next run.
check_put_back() {  # check_put_back WHAT FILE EXPECTED
  local what=$1 file=$2 expected=$3
  [ -e run/temp.tf_ ] && fail "$what: temp.tf_ is still there ($(head -c 200 way_back.out))"
  if [ ! -f "$file" ]; then
    fail "$what: the file is gone"
    return
  fi
  same_as "$file" "$expected" || fail "$what: the file holds $(size_of "$file") bytes, not the text it should"
  [ "$(mode_of "$file")" = "$mode" ] || fail "$what: the file has mode $(mode_of "$file"), not $mode"
  (cd run && "$binary" "${file#run/}" line lime >../next.out 2>&1)
  [ $? = 0 ] && [ ! -s next.out ] && [ ! -e run/temp.tf_ ] || fail "$what: the next run failed"
}

# One run killed at one call; then the way back for the state it left. A
# file left whole (and writable) is first patched again by a run from
# another directory, which the way back must not undo.
killed_run() {  # killed_run WHAT STRACE-OPTION...
  local what=$1 state expected
  shift
  fresh_run_directory
  { (cd run && exec timeout -s KILL 60 strace -f -o ../trace "$@" \
    "$binary" sub/data.txt old1 new2 >/dev/null 2>&1); } 2>/dev/null
  grep -q 'killed by SIGKILL' trace || return 0
  state=$(state_of run/sub/data.txt)
  seen[$state]=$((${seen[$state]:-0} + 1))
  case $state in
    none)
      same_as run/sub/data.txt original || same_as run/sub/data.txt patched ||
        fail "$what: no temp.tf_, and the file is not whole"
      return ;;
    missing | short)
      same_as run/temp.tf_ patched || fail "$what: temp.tf_ does not hold the whole patched text"
      expected=patched ;;
    # "temp.tf_" may be a writable one, cut short in the pass.
    whole)
      (cd other && "$binary" ../run/sub/data.txt keep kept >/dev/null 2>&1) ||
        fail "$what: a later run on the whole file failed"
      cp run/sub/data.txt later
      expected=later ;;
  esac
  type_way_back "$state" sub/data.txt
  check_put_back "$what (file $state)" run/sub/data.txt "$expected"
}

calls_of() { sed -n 's/^\([0-9]* *\)\{0,1\}\([a-z_0-9]*\)(.*/\2/p' "$@"; }

# The reference run: which calls the program makes, and how often.
fresh_run_directory
(cd run && strace -f -o ../reference "$binary" sub/data.txt old1 new2) ||
  fail "the reference run failed"
same_as run/sub/data.txt patched && [ ! -e run/temp.tf_ ] || fail "the reference run did not patch"
mapfile -t all_calls < <(calls_of reference | sort | uniq -c | awk '{ print $2 " " $1 }')
# The open that would make the copy without a name.
unnamed_open=$(grep -E '^[0-9]+ +openat\(' reference | grep -n 'O_TMPFILE' | head -1 | cut -d: -f1)

declare -A seen
kills=0
sweep() {  # sweep LABEL STRACE-OPTION...
  local label=$1 entry name total n
  shift
  for entry in "${all_calls[@]}"; do
    read -r name total <<<"$entry"
    case $name in execve | exit | exit_group) continue ;; esac
    # The refused open keeps its own injection.
    [ $# -gt 0 ] && [ "$name" = openat ] && continue
    for n in $(seq 1 "$total"); do
      killed_run "$label, killed at $name #$n" "$@" -e inject="$name:signal=KILL:when=$n"
      kills=$((kills + 1))
    done
  done
}
sweep "copy unnamed"
[ -n "$unnamed_open" ] || fail "the reference run made no copy without a name"
sweep "copy named at once" -e inject="openat:error=EOPNOTSUPP:when=${unnamed_open:-1}"
for state in missing short whole; do
  [ "${seen[$state]:-0}" -gt 0 ] || fail "no kill left the file $state"
done
echo "$kills kill points; left the file: missing ${seen[missing]:-0}, short ${seen[short]:-0}," \
  "whole ${seen[whole]:-0}, no temp.tf_ ${seen[none]:-0}"

# A full disk under the file: killed just after it was deleted, then the
# commands with no room for the copy, and again once there is room.
full_disk() {
  if [ "$(id -u)" != 0 ]; then
    skip_part "the way back on a full disk: mounting a tmpfs needs root"
    return
  fi
  if ! { mkdir -p "$small" && mount -t tmpfs -o size=1m tmpfs "$small"; }; then
    skip_part "the way back on a full disk: no tmpfs could be mounted"
    return
  fi
  fresh_run_directory "$small"
  # The call after the delete, by its name and how many of it came before.
  (cd run && strace -f -o ../reference.full "$binary" "$small/data.txt" old1 new2)
  local after name n
  after=$(grep -E '^[0-9]+ +[a-z_0-9]+\(' reference.full |
    awk '/unlink(at)?\(.*data\.txt"/ { found = 1; next } found { print; exit }')
  name=$(calls_of <<<"$after")
  n=$(awk -v line="$after" '{ print } $0 == line { exit }' reference.full | calls_of | grep -cx "$name")
  fresh_run_directory "$small"
  { (cd run && strace -f -o ../trace -e inject="$name:signal=KILL:when=$n" \
    "$binary" "$small/data.txt" old1 new2 >/dev/null 2>&1); } 2>/dev/null
  [ "$(state_of "$small/data.txt")" = missing ] || { fail "full disk: the kill left the file $(state_of "$small/data.txt")"; return; }
  dd if=/dev/zero of="$small/filler" bs=4k 2>/dev/null
  type_way_back missing "$small/data.txt" && fail "full disk: the commands reported success"
  same_as run/temp.tf_ patched || fail "full disk: temp.tf_ no longer holds the text"
  rm -f "$small/filler"
  type_way_back "$(state_of "$small/data.txt")" "$small/data.txt"
  check_put_back "full disk, typed again with room" "$small/data.txt" patched
}
full_disk

finish "way back"
