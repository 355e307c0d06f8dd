#!/usr/bin/env bash
# Shows the verdict run_table.sh left for one case and passes or fails by it.
#   verdict.sh WORK NAME
verdict=$1/verdicts/$2
if [ ! -f "$verdict" ]; then
  # The DOS run was skipped when DOSBox is missing; then so is each case.
  [ -d "$1" ] || { echo "skipped: no DOS run"; exit 77; }
  echo "no verdict for $2: the DOS run did not reach it"
  exit 1
fi
cat "$verdict"
grep -q '^ok' "$verdict"
