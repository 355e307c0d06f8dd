# Shared by the package checks: failures are counted, not fatal, so one run
# reports every fault it finds; `need`, `skip` and `fail` are the end-to-end
# scripts' own.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
finish() { [ "$failures" -eq 0 ] && echo "all checks passed"; exit $((failures > 0)); }

# Runs PROGRAM (with any runner words before it) on a copy of the sample,
# as "brimzel sample.txt old1 new2", and checks that it patched it and said
# nothing.
patches_the_sample() {
  local sample=$1 work status output
  shift
  work=$(mktemp -d /tmp/bz.XXXXXX)
  cp "$sample" "$work/sample.txt"
  output=$(cd "$work" && "$@" sample.txt old1 new2 2>&1) && status=0 || status=$?
  [ "$status" -eq 0 ] || fail "$*: exit status $status"
  [ -z "$output" ] || fail "$*: printed: $output"
  cmp -s "$work/sample.txt" <(sed 's/OLD1/NEW2/g' "$sample") ||
    fail "$*: the sample was not patched as it should be"
  rm -rf "$work"
}

# Each line of FILE ends in CR LF and fits in 80 columns.
is_dos_text() {
  local file=$1
  [ -s "$file" ] || { fail "$file is empty"; return; }
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$file does not end in CR LF"
  LC_ALL=C grep -q -e $'[^\r]$' -e '^$' "$file" && fail "$file has a line not ended by CR LF"
  LC_ALL=C awk '{ sub(/\r$/, "") } length > 80 { bad = 1 } END { exit bad }' "$file" ||
    fail "$file has a line over 80 columns"
  LC_ALL=C grep -q '[^[:print:][:space:]]' "$file" && fail "$file holds bytes that are not ASCII text"
  return 0
}

# FILE is DOS text holding the licence LICENSE word for word.
is_license_text() {  # is_license_text FILE LICENSE
  is_dos_text "$1"
  tr -d '\r' <"$1" | cmp -s - "$2" || fail "$1 is not the licence of $2"
}
