#!/usr/bin/env bash
# Shows the verdict run_table.sh left for one case and passes or fails by it.
#   verdict.sh WORK NAME
verdict=$1/verdicts/$2
[ -f "$verdict" ] || { echo "no verdict for $2: the DOS run did not reach it"; exit 1; }
cat "$verdict"
grep -q '^ok' "$verdict"
