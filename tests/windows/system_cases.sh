#!/usr/bin/env bash
# The Windows cases that the shared table cannot hold, under Wine:
#   system_cases.sh BRIMZEL.EXE LAUNCHER.EXE GROUP
# names and fields: characters that the ANSI code page (1252 here) lacks;
# quotes: command lines as a Windows user types them, through launcher.exe
# --raw; held: a file another program holds open; japanese: code page 932,
# from a ja_JP.UTF-8 locale made for the run; interrupts: Ctrl-C; owner:
# who may read "temp.tf_", and one of another user's; reader: a program
# that opens the file sharing reads only the moment it is back; peeker: one
# that has it open for its attributes as it is deleted; full: a copy cut
# short by a full disk; servers:
# two Wine servers at once, as two sessions or two machines on one share
# are, each with its own prefix. Each case runs in a fresh
# folder; arguments go to Wine as Linux arguments, which Wine hands on as
# UTF-16.
set -u
binary=$(realpath "$1") launcher=$(realpath "$2") group=$3
export WINEDEBUG=-all
unset DISPLAY
source "$(dirname "$0")/../e2e/common.sh"

make_work /tmp/bzw.XXXXXX
case=""

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
show() { od -An -c "$1" | tr -s ' \n' ' ' | head -c 120; }

new_case() {  # new_case NAME
  case=$1 case_name=$group/$1
  rm -rf "$work/run" "$work/meta"
  mkdir "$work/run" "$work/meta"
}
put() { printf '%b' "$2" >"$work/run/$1"; }  # put NAME CONTENT

wine=(wine)
run() {  # run ARGUMENT...: brimzel.exe with these arguments
  (cd "$work/run" && "${wine[@]}" "$binary" "$@") >"$work/console" 2>"$work/stderr"
  status=$?
}

# run_launcher [OPTION...] TAIL: through launcher.exe, which puts the tail
# (bytes in the ANSI code page) on the command line.
run_launcher() {
  local tail=${*: -1}
  printf '%b' "$tail" >"$work/meta/case.tail"
  (cd "$work/run" && "${wine[@]}" "$launcher" "${@:1:$#-1}" "$(windows_path "$binary")" \
    "$(windows_path "$work/meta/case")") >"$work/console" 2>"$work/stderr"
  status=$(tr -d '\r\n' <"$work/meta/case.status" 2>/dev/null)
  [ -n "$status" ] || { fail "launcher.exe ran nothing: $(cat "$work/stderr")"; status=none; }
}

expect_run() {  # expect_run STATUS: and the console that goes with it
  local console=""
  [ "$1" = 0 ] || console='Brimzel error...\r\n'
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
  printf '%b' "$console" | cmp -s - "$work/console" ||
    fail "console holds $(show "$work/console"); wine's own output: $(show "$work/stderr")"
}
expect_file() {  # expect_file NAME CONTENT
  if [ ! -f "$work/run/$1" ]; then
    fail "$1 is gone"
  elif ! printf '%b' "$2" | cmp -s - "$work/run/$1"; then
    fail "$1 holds $(show "$work/run/$1"), expected $2"
  fi
}
expect_files() {  # expect_files NAME...: every file left, no other
  local actual expected
  actual=$(cd "$work/run" && ls -A | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [ "$actual" = "$expected" ] || fail "files left: [$(echo $actual)], expected [$(echo $expected)]"
}

# A name is the file of that name or none: never the one that the code
# page's nearest letters spell.
names() {
  new_case fullwidth_letters
  put ｄａｔａ.txt 'OLD1\r\n'
  put data.txt 'OLD1\r\n'
  run ｄａｔａ.txt old1 new2
  expect_run 1
  expect_file ｄａｔａ.txt 'OLD1\r\n'
  expect_file data.txt 'OLD1\r\n'
  expect_files data.txt ｄａｔａ.txt

  new_case letter_with_a_macron
  put fīle.txt 'OLD1\r\n'
  put file.txt 'OLD1\r\n'
  run fīle.txt old1 new2
  expect_run 1
  expect_file fīle.txt 'OLD1\r\n'
  expect_file file.txt 'OLD1\r\n'
  expect_files file.txt fīle.txt

  new_case cyrillic_name
  put файл.txt 'OLD1\r\n'
  run файл.txt old1 new2
  expect_run 1
  expect_file файл.txt 'OLD1\r\n'
  expect_files файл.txt

  # The short name (Wine makes one like ____~QPQ.TXT) patches the file of
  # the long name and puts it back under that name.
  new_case short_name_of_a_cyrillic_name
  put файл.txt 'OLD1\r\n'
  local short
  short=$(cd "$work/run" && wine cmd /c dir /x 2>/dev/null | tr -d '\r' | awk '/ [^ ]*~[^ ]* / { print $(NF - 1) }')
  if [ -z "$short" ]; then
    fail "Wine's dir /x gave no short name"
  else
    run "$short" old1 new2
    expect_run 0
    expect_file файл.txt 'NEW2\r\n'
    expect_files файл.txt
  fi

  # A full path: every folder from the drive's root on is looked at.
  new_case two_spellings_of_a_folder_in_a_full_path
  mkdir "$work/run/sub" "$work/run/Sub"
  put sub/data.txt 'OLD1\r\n'
  put Sub/data.txt 'OLD1\r\n'
  run "$(windows_path "$work/run/sub/data.txt")" old1 new2
  expect_run 1
  expect_file sub/data.txt 'OLD1\r\n'
  expect_file Sub/data.txt 'OLD1\r\n'

  new_case one_spelling_of_each_folder_in_a_full_path
  mkdir "$work/run/sub"
  put sub/data.txt 'OLD1\r\n'
  run "$(windows_path "$work/run/SUB/data.txt")" old1 new2
  expect_run 0
  expect_file sub/data.txt 'NEW2\r\n'

  new_case letter_of_the_code_page
  put é.txt 'OLD1\r\n'
  put e.txt 'OLD1\r\n'
  run é.txt old1 new2
  expect_run 0
  expect_file é.txt 'NEW2\r\n'
  expect_file e.txt 'OLD1\r\n'
  expect_files e.txt é.txt
}

# A field the code page cannot hold fails before any file is opened.
fields() {
  local field
  for field in "ā x" "old1 ф" "old1 😀"; do
    new_case "field_$field"
    put data.txt 'OLD1\r\n'
    # shellcheck disable=SC2086
    run data.txt $field
    expect_run 1
    expect_file data.txt 'OLD1\r\n'
    expect_files data.txt
  done
}

# Quotes group blanks and are removed; blanks between arguments are one.
quotes() {
  new_case quoted_replacement_keeps_its_blanks
  put data.txt 'AXXXB\r\n'
  run_launcher --raw 'data.txt xxx "y  "'
  expect_run 0
  expect_file data.txt 'AY  B\r\n'
  expect_files data.txt

  new_case blanks_between_arguments_are_one
  put data.txt 'X Y\r\n'
  run_launcher --raw 'data.txt   x   z'
  expect_run 0
  expect_file data.txt 'Z Y\r\n'

  new_case quoted_name
  put data.txt 'OLD1\r\n'
  run_launcher --raw '"data.txt" old1 "new2"'
  expect_run 0
  expect_file data.txt 'NEW2\r\n'

  new_case escaped_quote_is_text
  put data.txt 'AXB\r\n'
  run_launcher --raw 'data.txt x \\"'
  expect_run 0
  expect_file data.txt 'A"B\r\n'
}

# Held open by another program that shares deletes: refused before the
# delete, and still there once that program lets go of it.
held() {
  new_case held_with_delete_sharing
  put data.txt 'OLD1\r\n'
  run_launcher --hold data.txt 'data.txt old1 new2'
  expect_run 1
  expect_file data.txt 'OLD1\r\n'
  expect_file temp.tf_ 'NEW2\r\n'
  expect_files data.txt temp.tf_

  new_case let_go_before_the_run
  put data.txt 'OLD1\r\n'
  run_launcher 'data.txt old1 new2'
  expect_run 0
  expect_file data.txt 'NEW2\r\n'
  expect_files data.txt
}

repeat() { local out="" i; for ((i = 0; i < $1; i++)); do out+=$2; done; printf '%s' "$out"; }

# Code page 932: a lead byte's second byte is any of 0x40 to 0xFC, so it may
# be a letter, a backslash or a bracket.
japanese() {
  local locales
  locales=$(dirname "$binary")/wine/locale
  if [ ! -d "$locales/ja_JP.UTF-8" ]; then
    mkdir -p "$locales" && localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" ||
      { case_name=$group/locale; fail "localedef made no ja_JP.UTF-8 locale"; return; }
  fi
  # A prefix and a server of its own, so that the other groups' prefix
  # keeps its code page.
  export WINEPREFIX=$(dirname "$binary")/wine/prefix-ja
  wine=(env "LOCPATH=$locales" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine)
  mkdir -p "$HOME" "$TMPDIR"
  "${wine[@]}" cmd /c exit >/dev/null 2>&1
  at_exit 'wineserver -k 2>/dev/null'

  new_case code_page_is_932  # ア is 83 41, ヂ 83 61 and ヅ 83 64 in it
  put data.txt 'OLD1\r\n'
  run data.txt old1 ア
  expect_run 0
  expect_file data.txt '\x83\x41D1\r\n'

  new_case second_byte_is_no_letter
  put data.txt '\x83\x41\x83\x61\r\n'
  run data.txt ヂ ヅ
  expect_run 0
  expect_file data.txt '\x83\x41\x83\x64\r\n'

  new_case second_byte_is_no_backslash  # ソ is 83 5C
  put ソ.txt 'OLD1\r\n'
  run ソ.txt old1 new2
  expect_run 0
  expect_file ソ.txt 'NEW2\r\n'
  expect_files ソ.txt

  new_case second_byte_is_no_bracket  # ー is 81 5B
  put データ.txt 'OLD1\r\n'
  run データ.txt old1 new2
  expect_run 0
  expect_file データ.txt 'NEW2\r\n'

  new_case fullwidth_letters_of_the_code_page
  put ｄａｔａ.txt 'OLD1\r\n'
  put data.txt 'OLD1\r\n'
  run ｄａｔａ.txt old1 new2
  expect_run 0
  expect_file ｄａｔａ.txt 'NEW2\r\n'
  expect_file data.txt 'OLD1\r\n'

  # 14 bytes, then 表 (95 5C) two bytes each: 32,767 bytes in all is the
  # longest tail, one more is refused whole.
  new_case longest_tail
  put data.txt 'OLD1\r\n'
  run data.txt old1 "$(repeat 16376 表)x"
  expect_run 0
  expect_file data.txt '\x95\x5c\x95\x5c\r\n'

  new_case tail_one_byte_too_long
  put data.txt 'OLD1\r\n'
  run data.txt old1 "$(repeat 16376 表)xy"
  expect_run 1
  expect_file data.txt 'OLD1\r\n'
  expect_files data.txt

  new_case tail_of_40010_bytes
  put data.txt 'OLD1\r\n'
  run data.txt old1 "$(repeat 19998 表)"
  expect_run 1
  expect_file data.txt 'OLD1\r\n'
  expect_files data.txt
}

# Ctrl-C in a console of launcher.exe's own: it stops a run in its pass,
# and is held off while the named file is deleted and copied back, so the
# file is never left missing or half copied. Wine sends no Ctrl-Break.
interrupts() {
  local lines=1500000 size sent
  new_case pass_is_stopped_by_ctrl_c
  yes 'OLD1 AND SOME TEXT' | head -n $lines | sed 's/$/\r/' >"$work/run/data.txt"
  cp "$work/run/data.txt" "$work/old"
  size=$(stat -c %s "$work/old")
  run_launcher --interrupt-at temp.tf_ 1 'data.txt old1 new2'
  sent=$(tr -d '\r\n' <"$work/meta/case.interrupts" 2>/dev/null)
  echo "$case: $sent Ctrl-C sent"
  [ "${sent:-0}" -gt 0 ] || fail "no Ctrl-C was sent"
  cmp -s "$work/old" "$work/run/data.txt" || fail "data.txt changed"
  [ -f "$work/run/temp.tf_" ] && [ "$(stat -c %s "$work/run/temp.tf_")" -lt "$size" ] ||
    fail "Ctrl-C did not stop the pass"

  # Only once the named file is deleted, and while its copy grows.
  new_case replacing_stage_holds_ctrl_c
  cp "$work/old" "$work/run/data.txt"
  run_launcher --interrupt-below data.txt "$size" 'data.txt old1 new2'
  sent=$(tr -d '\r\n' <"$work/meta/case.interrupts" 2>/dev/null)
  echo "$case: $sent Ctrl-C sent"
  [ "${sent:-0}" -gt 0 ] || fail "no Ctrl-C was sent"
  expect_run 0
  yes 'NEW2 AND SOME TEXT' | head -n $lines | sed 's/$/\r/' | cmp -s - "$work/run/data.txt" ||
    fail "data.txt is not the patched text: $(stat -c %s "$work/run/data.txt" 2>&1)"
  expect_files data.txt
}

# "temp.tf_" is for its user alone, whatever the named file allows: Wine
# keeps that as the Unix mode, with nothing for other users.
owner() {
  local mode
  new_case made_for_its_user_alone
  put data.txt 'OLD1\r\n'
  chmod 0444 "$work/run/data.txt"  # read-only: the patched text stays behind
  run data.txt old1 new2
  expect_run 1
  expect_file temp.tf_ 'NEW2\r\n'
  mode=$(stat -c %a "$work/run/temp.tf_")
  [ $((8#$mode & 8#007)) = 0 ] || fail "temp.tf_ has mode $mode: other users may read it"

  new_case an_old_one_is_made_the_users_alone
  put data.txt 'OLD1\r\n'
  put temp.tf_ 'OLD\r\n'
  chmod 0444 "$work/run/data.txt"
  chmod 0666 "$work/run/temp.tf_"
  run data.txt old1 new2
  expect_run 1
  expect_file temp.tf_ 'NEW2\r\n'
  mode=$(stat -c %a "$work/run/temp.tf_")
  [ $((8#$mode & 8#007)) = 0 ] || fail "temp.tf_ has mode $mode: other users may read it"

  # Wine shows a file of another Unix user as another user's.
  new_case another_users_is_refused
  if [ "$(id -u)" != 0 ]; then
    skip_part "$case: only root can give a file to another user"
    return
  fi
  put data.txt 'OLD1\r\n'
  put temp.tf_ 'THEIRS\r\n'
  chown nobody "$work/run/temp.tf_"
  run data.txt old1 new2
  expect_run 1
  expect_file data.txt 'OLD1\r\n'
  expect_file temp.tf_ 'THEIRS\r\n'
  [ "$(stat -c %U "$work/run/temp.tf_")" = nobody ] || fail "temp.tf_ changed hands"
}

# The copy's flush goes through the run's own handle: a reader that opens
# the file the moment it is back cannot fail a whole copy. Several rounds,
# as the reader's moment is its own.
reader() {
  local round held=0
  for round in 1 2 3 4 5; do
    new_case "read_when_back_$round"
    yes 'OLD1 AND SOME TEXT' | head -n 100000 | sed 's/$/\r/' >"$work/run/data.txt"
    run_launcher --read-when-back data.txt 'data.txt old1 new2'
    expect_run 0
    grep -q '^held' "$work/meta/case.reader" 2>/dev/null && held=$((held + 1))
    yes 'NEW2 AND SOME TEXT' | head -n 100000 | sed 's/$/\r/' | cmp -s - "$work/run/data.txt" ||
      fail "data.txt is not the patched text"
    expect_files data.txt
  done
  # On a busy machine the reader may come too late in a round, after the
  # run has ended; every round it came in time must have passed.
  echo "reader: the reader had the file in $held of 5 rounds"
  [ "$held" -gt 0 ] || fail "the reader never had the file in time"
}

# A program that has the file open for its attributes only as it is deleted
# keeps its entry until it lets go: the copy waits for the name rather
# than failing with the file gone.
peeker() {
  new_case attributes_looked_at_through_the_delete
  put data.txt 'OLD1\r\n'
  run_launcher --peek-through-delete data.txt 'data.txt old1 new2'
  expect_run 0
  expect_file data.txt 'NEW2\r\n'
  expect_files data.txt
}

# A copy cut short by a full disk stays read-only under the name, so that a
# later run, from any folder, refuses to delete it as the file:
# the file's second link on a 64 KiB tmpfs keeps its blocks taken after the
# delete. Needs root, to mount the tmpfs.
full() {
  local lines=2000 old_size
  small=$work/small  # for the trap, after the function has returned
  new_case copy_cut_short_stays_read_only
  mkdir -p "$small"
  mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null || skip "$case: no tmpfs can be mounted here"
  at_exit 'umount "$small" 2>/dev/null'
  yes 'OLD1 AND SOME TEXT' | head -n $lines | sed 's/$/\r/' >"$small/data.txt"
  ln "$small/data.txt" "$small/keep.txt"
  old_size=$(stat -c %s "$small/data.txt")
  run "$(windows_path "$small/data.txt")" old1 new2
  expect_run 1
  if [ ! -f "$small/data.txt" ]; then
    fail "no copy was begun"
  else
    [ "$(stat -c %s "$small/data.txt")" -lt "$old_size" ] || fail "the copy was not cut short"
    # Wine keeps the read-only attribute as a mode without write bits.
    [ $((8#$(stat -c %a "$small/data.txt") & 8#222)) = 0 ] ||
      fail "the copy cut short is writable: mode $(stat -c %a "$small/data.txt")"
  fi
  yes 'NEW2 AND SOME TEXT' | head -n $lines | sed 's/$/\r/' | cmp -s - "$work/run/temp.tf_" ||
    fail "temp.tf_ does not hold the whole patched text"
  umount "$small"
}

# Two runs on one file at once from one folder, each under a Wine server of
# its own, as two sessions or two machines sharing the folder are: each
# patches a line of its own, so a run that worked on the text from before
# the other one's would lose that one's patch.
servers() {
  local round first_status second_status
  second=$(dirname "$binary")/wine/prefix-2  # for the trap, after the function has returned
  mkdir -p "$HOME" "$TMPDIR"
  WINEPREFIX=$second wine cmd /c exit >/dev/null 2>&1
  at_exit 'WINEPREFIX=$second wineserver -k 2>/dev/null'
  for round in 1 2 3 4 5 6; do
    new_case "two_servers_$round"
    { echo 'OLD1'; yes 'SOME TEXT' | head -n 300000; echo 'OLD2'; } | sed 's/$/\r/' \
      >"$work/run/data.txt"
    (cd "$work/run" && wine "$binary" data.txt old1 new1 >"$work/first" 2>/dev/null) &
    (cd "$work/run" && WINEPREFIX=$second wine "$binary" data.txt old2 new2 \
      >"$work/second" 2>/dev/null) &
    wait %1
    first_status=$?
    wait %2
    second_status=$?
    [ "$first_status/$second_status" = 0/0 ] ||
      fail "exit statuses $first_status and $second_status: $(cat "$work/first" "$work/second")"
    [ "$(head -n 1 "$work/run/data.txt")" = $'NEW1\r' ] || fail "the first run's patch is lost"
    [ "$(tail -n 1 "$work/run/data.txt")" = $'NEW2\r' ] || fail "the second run's patch is lost"
    [ "$(wc -l <"$work/run/data.txt")" = 300002 ] || fail "data.txt has lost lines"
    expect_files data.txt
  done
}

case $group in
  names | fields | quotes | held | japanese | interrupts | owner | reader | peeker | full | servers) "$group" ;;
  *) echo "no group $group" >&2; exit 2 ;;
esac
case_name=""
finish "$group"
