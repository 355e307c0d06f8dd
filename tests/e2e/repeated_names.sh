#!/usr/bin/env bash
# Every runner of the end-to-end table refuses a table that repeats a case
# name: the row it did not read would be an edit silently ignored.
#   repeated_names.sh BRIMZEL
# Over a small table with one name on two rows: the list of cases each
# platform's tests are made from, the Linux runner, and the staging of the
# DOS runners, for a repeat within a table and for one across two tables.
set -u
here=$(dirname "$0")
source "$here/common.sh"
source "$here/table.sh"
make_work

row() { printf '%s\tall\tdata.txt=%s\\r\\n\tdata.txt a b\t0\t-\tdata.txt=%s\\r\\n\n' "$1" "$2" "$3"; }
table=$work/cases.tsv
{ echo "# a table"; row once A B; row twice A B; row twice A A; } >"$table"

listed=$(cases_for "$table" posix 2>"$work/error") && fail "cases_for listed a table that repeats a name: $listed"
grep -q "twice" "$work/error" || fail "cases_for did not name the repeated case: $(cat "$work/error")"

read_case "$table" twice 2>/dev/null
[ $? = 2 ] || fail "read_case took one of two rows named twice"
read_case "$table" once || fail "read_case refused the case named once"

bash "$here/run_case.sh" "$1" "$table" twice >"$work/run" 2>&1
[ $? = 2 ] || fail "run_case.sh ran a case named on two rows: $(cat "$work/run")"

# The DOS runners stage each table's cases after those before it.
source "$here/../dos/table_on_disk.sh"
source "$here/common.sh"  # its fail in place of the DOS runners' own
# No image is made: a table is refused before anything is staged.
cases_image=$work/a.img batch=$work/RUNALL.BAT tools=C: interpreter='Z:\COMMAND.COM'
mkdir -p "$work/c/OUT" "$work/verdicts"
stage_cases "$table" 2>"$work/error" && fail "stage_cases staged a table that repeats a name"
grep -q "named twice" "$work/error" || fail "stage_cases: $(cat "$work/error")"
other=$work/other.tsv
row once A B >"$other"
echo "C1 once" >"$work/folders"
stage_cases "$other" 2>"$work/error" && fail "stage_cases staged a name a table before it holds"
grep -q "named once" "$work/error" || fail "stage_cases: $(cat "$work/error")"

finish "a repeated name refused by every runner"
