#!/usr/bin/env bash
# Runs one case of the end-to-end table against the POSIX build:
#   [BRIMZEL_RUNNER="valgrind ..."] run_case.sh BRIMZEL TABLE CASE
# The case runs in a fresh directory with a short path (the full-path rule
# counts it), with the whole tail handed as one argument so that it arrives
# byte for byte; then the status, the console bytes and every file left in
# the directory are compared with the table.
set -u
binary=$(realpath "$1") table=$2
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/table.sh"
read_case "$table" "$3" || { [ $? = 2 ] || echo "no case named $3 in $table" >&2; exit 2; }

# BRIMZEL_WORK_TEMPLATE, when set, is another mktemp template of the same
# length (the full-path cases count it), for a folder on the disk: the
# cross builds' cases must not run on a tmpfs.
template=${BRIMZEL_WORK_TEMPLATE:-/tmp/bz.XXXXXX}
[ ${#template} = 14 ] || { echo "BRIMZEL_WORK_TEMPLATE $template is not 14 bytes long" >&2; exit 2; }
make_work "$template"
at_exit 'rm -f "$work".*'
if [ -n "${BRIMZEL_WORK_TEMPLATE:-}" ] && [ "$(stat -f -c %T "$work")" = tmpfs ]; then
  echo "$work is on a tmpfs; BRIMZEL_WORK_TEMPLATE must name a folder on the disk" >&2
  exit 2
fi

make_entry() {
  parse_entry "$1"
  local path=$work/$entry_name
  mkdir -p "$(dirname "$path")"
  case $entry_kind in
    dir) mkdir -p "$path" ;;
    link) ln -s "$entry_content" "$path" ;;
    fifo) mkfifo "$path" ;;
    hardlink) ln "$work/$entry_content" "$path" ;;
    *) printf '%b' "$entry_content" >"$path" ;;
  esac
  for flag in $entry_flags; do
    case $flag in
      readonly) chmod u-w "$path" ;;
      mode*) chmod "${flag#mode}" "$path" ;;
    esac
  done
}

check_entry() {
  parse_entry "$1"
  local path=$work/$entry_name mode
  [ "$entry_kind" = file ] && [ -f "$path" ] || return 0
  check_bytes "$entry_name" "$path" "$entry_content"
  mode=$(stat -c %a "$path")
  for flag in $entry_flags; do
    case $flag in
      readonly) [ $((8#$mode & 8#200)) = 0 ] || fail "$entry_name lost its read-only bit ($mode)" ;;
      mode*) [ $((8#$mode)) = $((8#${flag#mode})) ] || fail "$entry_name has mode $mode, expected ${flag#mode}" ;;
    esac
  done
}

describe_tree() {
  (cd "$work" && find . -mindepth 1 -printf "%y %P\n" | while read -r type path; do
    case $type in
      d) echo "$path/" ;;
      l) echo "$path -> $(readlink "$path")" ;;
      p) echo "$path (fifo)" ;;
      *) echo "$path" ;;
    esac
  done) | sort
}

while IFS= read -r entry; do make_entry "$entry"; done < <(list_entries "$case_before")

printf -v tail_bytes '%b' "$(expand_repeats "$case_tail")"
environment=()
if [ -n "${case_environment:-}" ]; then
  while IFS= read -r setting; do
    [ "${setting#*=}" = "" ] && environment+=(-u "${setting%%=*}") || environment+=("$setting")
  done < <(tr '|' '\n' <<<"$case_environment")
fi
# BRIMZEL_RUNNER, when set, runs the program under a tool such as valgrind.
read -ra runner <<<"${BRIMZEL_RUNNER:-}"
(cd "$work" && exec env "${environment[@]}" "${runner[@]}" "$binary" "$tail_bytes") >"$work.console" 2>"$work.stderr"
status=$?

[ "$status" = "$case_status" ] || fail "exit status $status, expected $case_status"
check_bytes console "$work.console" "${case_console/#-/}"
[ -s "$work.stderr" ] && fail "wrote to standard error: $(cat "$work.stderr")"

check_listing "$(describe_tree)" "$case_after"
while IFS= read -r entry; do check_entry "$entry"; done < <(list_entries "$case_after")

finish "$case_name"
