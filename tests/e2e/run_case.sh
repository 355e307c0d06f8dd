#!/usr/bin/env bash
# Runs one case of the end-to-end table against the POSIX build:
#   run_case.sh BRIMZEL TABLE CASE
# The case runs in a fresh directory with a short path (the full-path rule
# counts it), with the whole tail handed as one argument so that it arrives
# byte for byte; then the status, the console bytes and every file left in
# the directory are compared with the table.
set -u
binary=$(realpath "$1") table=$2 wanted=$3

line=$(awk -F'\t' -v name="$wanted" '$1 == name { print; exit }' "$table")
if [ -z "$line" ]; then
  echo "no case named $wanted in $table" >&2
  exit 2
fi
# A separator that is not white space keeps empty fields and blanks.
IFS=$'\x1f' read -r name platforms before tail expected_status expected_console after \
  <<<"${line//$'\t'/$'\x1f'}"

work=$(mktemp -d /tmp/bz.XXXXXX) || exit 2
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

# {{N*TEXT}} stands for TEXT N times, for long lines and long names.
expand() {
  local text=$1 repeated
  while [[ $text =~ \{\{([0-9]+)\*([^}]*)\}\} ]]; do
    repeated=""
    for ((i = 0; i < BASH_REMATCH[1]; i++)); do repeated+=${BASH_REMATCH[2]}; done
    text="${text%%"${BASH_REMATCH[0]}"*}$repeated${text#*"${BASH_REMATCH[0]}"}"
  done
  printf '%s' "$text"
}

# Entries are NAME=CONTENT separated by '|', each optionally behind flags:
# readonly: (owner write bit clear), mode0640: (exact permission bits),
# dir: (a directory NAME), link: (a symbolic link NAME=TARGET).
entries() {
  [ "$1" = "-" ] || { expand "$1"; echo; } | tr '|' '\n'
}

make_entry() {
  local entry=$1 flags=""
  while [[ $entry =~ ^(readonly|mode[0-7]{4}|dir|link): ]]; do
    flags+=" ${BASH_REMATCH[1]}"
    entry=${entry#*:}
  done
  local name=${entry%%=*} content=${entry#*=}
  mkdir -p "$work/$(dirname "$name")"
  case " $flags " in
    *" dir "*) mkdir -p "$work/$name"; return ;;
    *" link "*) ln -s "$content" "$work/$name"; return ;;
  esac
  printf '%b' "$content" >"$work/$name"
  for flag in $flags; do
    case $flag in
      readonly) chmod u-w "$work/$name" ;;
      mode*) chmod "${flag#mode}" "$work/$name" ;;
    esac
  done
}

describe_entry() {
  local entry=$1 flags=""
  while [[ $entry =~ ^(readonly|mode[0-7]{4}|dir|link): ]]; do
    flags+="${BASH_REMATCH[1]}:"
    entry=${entry#*:}
  done
  local name=${entry%%=*}
  case $flags in
    *dir:*) echo "$name/" ;;
    *link:*) echo "$name -> ${entry#*=}" ;;
    *) echo "$name" ;;
  esac
}

describe_tree() {
  (cd "$work" && find . -mindepth 1 -printf '%y %P\n' | sort -k2 | while read -r type path; do
    case $type in
      d) echo "$path/" ;;
      l) echo "$path -> $(readlink "$path")" ;;
      *) echo "$path" ;;
    esac
  done)
}

while IFS= read -r entry; do make_entry "$entry"; done < <(entries "$before")

printf -v tail_bytes '%b' "$(expand "$tail")"
(cd "$work" && exec "$binary" "$tail_bytes") >"$work.console" 2>"$work.stderr"
status=$?
failures=0
show() { od -An -c "$1" | tr -s ' \n' ' ' | head -c 200; }
fail() { echo "FAIL $name: $*"; failures=$((failures + 1)); }

[ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"
printf '%b' "${expected_console/#-/}" >"$work.expected"
cmp -s "$work.console" "$work.expected" ||
  fail "console $(show "$work.console"), expected $(show "$work.expected")"
[ -s "$work.stderr" ] && fail "wrote to standard error: $(cat "$work.stderr")"
rm -f "$work.console" "$work.expected" "$work.stderr"

expected_tree=$(while IFS= read -r entry; do describe_entry "$entry"; done < <(entries "$after") | sort)
actual_tree=$(describe_tree)
[ "$actual_tree" = "$expected_tree" ] ||
  fail "files left: [$(echo $actual_tree)], expected [$(echo $expected_tree)]"

while IFS= read -r entry; do
  flags=""
  while [[ $entry =~ ^(readonly|mode[0-7]{4}|dir|link): ]]; do
    flags+=" ${BASH_REMATCH[1]}"
    entry=${entry#*:}
  done
  case " $flags " in *" dir "* | *" link "*) continue ;; esac
  file=${entry%%=*}
  [ -f "$work/$file" ] || continue
  printf '%b' "${entry#*=}" >"$work.expected"
  cmp -s "$work/$file" "$work.expected" ||
    fail "$file holds $(show "$work/$file"), expected $(show "$work.expected")"
  rm -f "$work.expected"
  for flag in $flags; do
    mode=$(stat -c %a "$work/$file")
    case $flag in
      readonly) [ $((8#$mode & 8#200)) = 0 ] || fail "$file lost its read-only bit ($mode)" ;;
      mode*) [ $((8#$mode)) = $((8#${flag#mode})) ] || fail "$file has mode $mode, expected ${flag#mode}" ;;
    esac
  done
done < <(entries "$after")

[ "$failures" = 0 ] && echo "ok $name"
[ "$failures" = 0 ]
