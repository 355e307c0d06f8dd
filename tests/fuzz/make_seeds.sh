#!/usr/bin/env bash
# Writes the fuzzers' seed corpora from the end-to-end table, into
# tests/fuzz/seeds/: each case's tail for command_tail, and its fields with
# its first file for patch_pass. Rerun after the table changes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/table.sh"
table=$here/../e2e/cases.tsv
# Seeds named finding_* came from the fuzzers' own findings and stay.
mkdir -p "$here/seeds/command_tail" "$here/seeds/patch_pass"
find "$here/seeds" -type f ! -name 'finding_*' -delete
awk -F'\t' '/^[a-z0-9_]+\t/ { print $1 }' "$table" | while IFS= read -r name; do
  read_case "$table" "$name"
  tail_text=$(expand_repeats "$case_tail")
  printf '%b' "$tail_text" | head -c 127 >"$here/seeds/command_tail/$name"
  # The fields as the program splits them: capitals, split at two blanks.
  read -r _ search replacement < <(printf '%b' "$tail_text" | tr 'a-z' 'A-Z' | tr -d '\r'; echo)
  [ ${#search} -le 8 ] && [ ${#replacement} -le 8 ] || continue
  first=$(list_entries "$case_before" | head -n 1)
  parse_entry "$first"
  [ "$entry_kind" = file ] || continue
  {
    printf "\\x$(printf %02x ${#search})\\x$(printf %02x ${#replacement})\\x00"
    printf '%s%s' "$search" "$replacement"
    printf '%b' "$entry_content"
  } >"$here/seeds/patch_pass/$name"
done
echo "seeds: $(ls "$here/seeds/command_tail" | wc -l) tails, $(ls "$here/seeds/patch_pass" | wc -l) passes"
