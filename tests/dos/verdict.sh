#!/usr/bin/env bash
# Shows the verdict run_table.sh left for one case and passes or fails by it.
#   verdict.sh WORK NAME
verdict=$1/verdicts/$2
if [ ! -f "$verdict" ]; then
  # The DOS run was skipped (DOSBox or a DOS system missing); then so is
  # each case, for the run's reason, which the verdict of tests/run_all
  # gives for them all.
  [ -d "$1" ] || { echo "the DOS run that judges this case was skipped"; exit 77; }
  echo "no verdict for $2: the DOS run did not reach it"
  exit 1
fi
cat "$verdict"
grep -q '^ok' "$verdict"
