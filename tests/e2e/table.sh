# Reading the end-to-end table: sourced by each platform's runner. The
# table's format is written up at the top of tests/e2e/cases.tsv. Each case
# name is on one row: a runner refuses a table that repeats a name, since
# the row it did not read would be an edit silently ignored.

# The version the program was built with, as the build takes it.
table_version=$(sed -n 's/^project(brimzel VERSION \([0-9.]*\) .*/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")

# Sets the case's columns as case_name, case_platforms, case_before,
# case_tail, case_status, case_console, case_after, case_environment.
# Returns 1, quietly, when no row has NAME, and 2 when more than one has.
read_case() {  # read_case TABLE NAME
  local line rows
  rows=$(awk -F'\t' -v name="$2" '$1 == name { count++ } END { print count + 0 }' "$1")
  [ "$rows" != 0 ] || return 1
  if [ "$rows" != 1 ]; then
    echo "$1 has $rows rows named $2; a case is one row" >&2
    return 2
  fi
  line=$(awk -F'\t' -v name="$2" '$1 == name { print }' "$1")
  # A separator that is not white space keeps empty fields and blanks.
  IFS=$'\x1f' read -r case_name case_platforms case_before case_tail case_status \
    case_console case_after case_environment <<<"${line//$'\t'/$'\x1f'}"
}

expand_repeats() {  # expand_repeats TEXT
  local text=$1 repeated i
  while [[ $text =~ \{\{([0-9]+)\*([^}]*)\}\} ]]; do
    repeated=""
    for ((i = 0; i < BASH_REMATCH[1]; i++)); do repeated+=${BASH_REMATCH[2]}; done
    text="${text%%"${BASH_REMATCH[0]}"*}$repeated${text#*"${BASH_REMATCH[0]}"}"
  done
  printf '%s' "$text"
}

# One entry a line, repeats expanded, escapes still in place.
list_entries() {  # list_entries COLUMN
  [ "$1" = "-" ] || { expand_repeats "$1"; echo; } | tr '|' '\n'
}

# Sets entry_kind (file, dir, link, fifo or hardlink), entry_flags
# (" readonly mode0600 "), entry_name (escapes decoded) and entry_content
# (escapes kept; a link's target) from one entry.
parse_entry() {  # parse_entry ENTRY
  local entry=$1
  entry_kind=file entry_flags=" "
  while [[ $entry =~ ^(readonly|hidden|system|mode[0-7]{4}|dir|link|fifo|hardlink): ]]; do
    case ${BASH_REMATCH[1]} in
      dir | link | fifo | hardlink) entry_kind=${BASH_REMATCH[1]} ;;
      *) entry_flags+="${BASH_REMATCH[1]} " ;;
    esac
    entry=${entry#*:}
  done
  printf -v entry_name '%b' "${entry%%=*}"
  entry_content=${entry#*=}
}

# How an entry shows in a listing of the tree: "NAME", "NAME/", "NAME -> T".
describe_entry() {  # describe_entry ENTRY
  parse_entry "$1"
  case $entry_kind in
    dir) echo "$entry_name/" ;;
    fifo) echo "$entry_name (fifo)" ;;
    link) echo "$entry_name -> $entry_content" ;;
    *) echo "$entry_name" ;;
  esac
}

# The listing the "files after" column expects, sorted; with "fold", in
# capitals, for platforms that compare names without case.
expected_listing() {  # expected_listing COLUMN [fold]
  while IFS= read -r entry; do describe_entry "$entry"; done < <(list_entries "$1") |
    if [ "${2:-}" = fold ]; then tr 'a-z' 'A-Z'; else cat; fi | sort
}

show_bytes() {  # show_bytes FILE
  od -An -c "$1" | tr -s ' \n' ' ' | head -c 200
}

# The checks every runner makes, reporting through the runner's own fail.

# FILE must hold CONTENT, escapes decoded; WHAT names it in the report.
check_bytes() {  # check_bytes WHAT FILE CONTENT
  local expected
  expected=$(mktemp) || { fail "no temporary file for comparing $1"; return 1; }
  printf '%b' "${3//\{\{VERSION\}\}/$table_version}" >"$expected"
  cmp -s "$2" "$expected" || fail "$1 holds $(show_bytes "$2"), expected $(show_bytes "$expected")"
  rm -f "$expected"
}

# ACTUAL, a sorted listing, must be what the "files after" column expects.
check_listing() {  # check_listing ACTUAL COLUMN [fold]
  local expected
  expected=$(expected_listing "$2" "${3:-}")
  [ "$1" = "$expected" ] && return 0
  fail "files left: [$(echo $1)], expected [$(echo $expected)]"
  return 1
}

# The names that more than one row of TABLE holds, one a line.
repeated_names() {  # repeated_names TABLE
  awk -F'\t' '/^[a-z0-9_]+\t/ { if (seen[$1]++ == 1) print $1 }' "$1"
}

# The names of the cases a platform runs, one a line; fails, naming them,
# when the table repeats a name.
cases_for() {  # cases_for TABLE PLATFORM
  local repeated
  repeated=$(repeated_names "$1")
  if [ -n "$repeated" ]; then
    echo "$1 has more than one row named $(echo $repeated); a case is one row" >&2
    return 1
  fi
  awk -F'\t' -v platform="$2" '/^[a-z0-9_]+\t/ {
    n = split($2, names, ",")
    for (i = 1; i <= n; i++) if (names[i] == "all" || names[i] == platform) { print $1; break }
  }' "$1"
}
