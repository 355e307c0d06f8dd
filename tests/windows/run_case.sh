#!/usr/bin/env bash
# Runs one case of the end-to-end table against brimzel.exe under Wine:
#   run_case.sh BRIMZEL.EXE LAUNCHER.EXE TABLE CASE
# As on POSIX, in a fresh /tmp/bz.XXXXXX folder and with the tail as one
# argument: launcher.exe quotes it so that the program's splitting gives it
# back byte for byte, and sets and reads back the DOS attributes. Names are
# compared without case, as Windows compares them; Wine's own lines on
# standard error are not compared.
set -u
binary=$(realpath "$1") launcher=$(realpath "$2") table=$3
source "$(dirname "$0")/../e2e/common.sh"
source "$(dirname "$0")/../e2e/table.sh"
read_case "$table" "$4" || { [ $? = 2 ] || echo "no case named $4 in $table" >&2; exit 2; }
export WINEDEBUG=-all
unset DISPLAY

make_work /tmp/bzmeta.XXXXXX
meta=$work
make_work /tmp/bz.XXXXXX

attributes_of() {  # the flags of the current entry as launcher.exe writes them
  local letters=""
  [[ $entry_flags == *" readonly "* ]] && letters+=R || letters+=-
  [[ $entry_flags == *" hidden "* ]] && letters+=H || letters+=-
  [[ $entry_flags == *" system "* ]] && letters+=S || letters+=-
  echo "$letters"
}

: >"$meta/case.attributes"
while IFS= read -r entry; do
  parse_entry "$entry"
  path=$work/$entry_name
  mkdir -p "$(dirname "$path")"
  case $entry_kind in
    dir) mkdir -p "$path" ;;
    file) printf '%b' "$entry_content" >"$path" ;;
    # Made on the Linux side: Wine shows it to Windows as a plain file.
    link) ln -s "$entry_content" "$path" ;;
    # Another name of a file made before it: Wine counts the file's links.
    hardlink) ln "$work/$entry_content" "$path" ;;
    *) fail "the entry '$entry' cannot be made on Windows" ;;
  esac
  flags=$(attributes_of)
  [ "$flags" = "---" ] || echo "${flags//-/} $entry_name" >>"$meta/case.attributes"
done < <(list_entries "$case_before")

# Wine's Z: drive is the Linux root, so a Windows path is the absolute path
# with backslashes; a winepath run per path would be one more Wine start that
# can fail and hand the launcher an empty name.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

printf '%b' "$(expand_repeats "$case_tail")" >"$meta/case.tail"
(cd "$work" && wine "$launcher" "$(windows_path "$binary")" "$(windows_path "$meta/case")") \
  >"$meta/console" 2>"$meta/stderr"

status=$(tr -d '\r\n' <"$meta/case.status" 2>/dev/null)
if [ -z "$status" ] || [[ $status == E* ]]; then
  echo "launcher.exe did not run the program (status ${status:-none}); Wine said:"
  sed 's/^/  /' "$meta/stderr"
fi
[ "$status" = "$case_status" ] || fail "exit status ${status:-none}, expected $case_status"
check_bytes console "$meta/console" "${case_console/#-/}"

# The listing: "RHSD name", folders marked D; a link, which Windows lists as
# a file, as the Linux side sees it.
actual_tree=$(while read -r flags path; do
  if [ -L "$work/$path" ]; then
    echo "$path -> $(readlink "$work/$path")"
  elif [[ $flags == *D ]]; then
    echo "$path/"
  else
    echo "$path"
  fi
done <"$meta/case.listing" | tr 'a-z' 'A-Z' | sort)
check_listing "$actual_tree" "$case_after" fold

while IFS= read -r entry; do
  parse_entry "$entry"
  [ "$entry_kind" = file ] || continue
  # The entry of that exact spelling, else the one that differs in case.
  listed=$(awk -v exact="$entry_name" -v name="$(tr 'a-z' 'A-Z' <<<"$entry_name")" '
    $2 == exact { print $1 " " $2; found = 1; exit }
    toupper($2) == name && other == "" { other = $1 " " $2 }
    END { if (!found && other != "") print other }' "$meta/case.listing")
  [ -n "$listed" ] || continue
  path=$work/${listed#* }
  check_bytes "$entry_name" "$path" "$entry_content"
  wanted=$(attributes_of)
  [ "${listed:0:3}" = "$wanted" ] || fail "$entry_name has attributes ${listed:0:3}, expected $wanted"
done < <(list_entries "$case_after")

finish "$case_name"
