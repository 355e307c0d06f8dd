#!/usr/bin/env bash
# Writes the manual page as plain DOS text: ASCII, CR LF line ends, no
# line over 80 columns, with PREFACE (a text file) before it if given.
#   manual_text.sh MANUAL OUT [PREFACE]
set -euo pipefail
manual=$1 out=$2 preface=${3:-}
text=$(mktemp)
trap 'rm -f "$text"' EXIT
{
  [ -z "$preface" ] || { tr -d '\r' <"$preface"; echo; }
  # No hyphenation, no bold or underline by overstriking, one long page.
  groff -man -Tascii -rcR=1 -rHY=0 -P-c -P-b -P-u "$manual"
} | sed 's/[[:space:]]*$//' | cat -s >"$text"
long=$(awk 'length > 80 { print NR ": " $0 }' "$text")
if [ -n "$long" ]; then
  echo "$out: lines over 80 columns:" >&2
  echo "$long" >&2
  exit 1
fi
sed 's/$/\r/' "$text" >"$out"
