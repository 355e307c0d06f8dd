#!/usr/bin/env bash
# The scaffolding every end-to-end script shares (common.sh), in scripts of
# a few lines: what a skip, a skipped part, a failure and a pass exit with
# and say, with and without BRIMZEL_REQUIRE_ALL=1; the clean-up at the exit;
# and a skip's reason as the verdict of tests/run_all gives it, through a
# real CTest run read by tests/ctest_counts.py.
#   common_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
make_work
scratch=$work

# Runs the script BODY after sourcing common.sh; its status in `status`,
# what it printed in `said`.
script() {  # script BODY
  printf 'source %q\n%s\n' "$here/common.sh" "$1" >"$scratch/script.sh"
  said=$(bash "$scratch/script.sh" 2>&1) && status=0 || status=$?
}
expect() {  # expect WHAT STATUS [LINE...]: the status, and each LINE said
  local what=$1 wanted=$2 line
  shift 2
  [ "$status" = "$wanted" ] || fail "$what: status $status, expected $wanted: $said"
  for line; do
    grep -qxF -- "$line" <<<"$said" || fail "$what: did not say \"$line\": $said"
  done
}

unset BRIMZEL_REQUIRE_ALL
script 'skip "no disk to fill"; echo went on'
expect "a skip" 77 "skipped: no disk to fill"
[[ $said != *"went on"* ]] || fail "a skip went on"
script 'need bash no-such-tool-here other-missing-tool'
expect "a missing tool" 77 "skipped: script.sh needs no-such-tool-here other-missing-tool"
script 'need bash; finish "tools there"'
expect "tools there" 0 "ok tools there"
script 'skip_part "first part"; skip_part "second part"; echo went on; finish whole'
expect "two parts skipped" 77 "skipped: first part" "skipped: second part" "went on"
[[ $said != *"ok whole"* ]] || fail "two parts skipped: said ok"
script 'skip_part "a part"; fail "a check"; finish'
expect "a failure beside a skipped part" 1 "FAIL: a check"
script 'case_name=one_case; fail "a check"; fail "another"; echo went on; finish'
expect "two failures" 1 "FAIL one_case: a check" "FAIL one_case: another" "went on"

export BRIMZEL_REQUIRE_ALL=1
script 'skip "no disk to fill"'
expect "a skip, all required" 1 "skipped: no disk to fill"
script 'need no-such-tool-here'
expect "a missing tool, all required" 1 "skipped: script.sh needs no-such-tool-here"
script 'skip_part "a part"; finish'
expect "a skipped part, all required" 1 "skipped: a part"
script 'finish "nothing skipped"'
expect "nothing skipped, all required" 0 "ok nothing skipped"
unset BRIMZEL_REQUIRE_ALL

# The clean-up: every folder made, read-only inside or not, and the exit
# commands last first, whether the script passes, fails or skips.
for ending in 'finish' 'fail x; finish' 'skip why' 'exit 3'; do
  script 'make_work; echo "$work" >'"$scratch"'/first; mkdir "$work/locked"; touch "$work/locked/f"
    chmod 0500 "$work/locked"
    at_exit "echo first >>'"$scratch"'/order"; at_exit "echo second >>'"$scratch"'/order"
    make_work; echo "$work" >'"$scratch"'/second
    '"$ending"
  for folder in first second; do
    [ ! -e "$(cat "$scratch/$folder")" ] || fail "$ending: the $folder folder is left"
  done
  [ "$(tr '\n' ' ' <"$scratch/order")" = "second first " ] ||
    fail "$ending: the exit commands ran as $(cat "$scratch/order")"
  rm -f "$scratch/order"
done

# A skip's reason, printed after other output, reaches run_all's verdict
# line; a skipped part's too, from a script that went on; two tests of one
# group skipped for two reasons give both; and a test that reads its tier's
# run, skipped with it, has the run's reason.
if [ -z "$(missing_tools ctest python3)" ]; then
  mkdir "$scratch/ctest"
  printf 'source %q\necho a line first\nskip "the tmpfs is missing"\n' "$here/common.sh" >"$scratch/skips.sh"
  printf 'source %q\nskip_part "the list case"\nfinish\n' "$here/common.sh" >"$scratch/part.sh"
  printf 'source %q\nskip "no DOSBox here"\n' "$here/common.sh" >"$scratch/tier.sh"
  cat >"$scratch/ctest/CTestTestfile.cmake" <<EOF
add_test(e2e.first bash $scratch/skips.sh)
add_test(e2e.second bash $scratch/part.sh)
add_test(tier.run bash $scratch/tier.sh)
add_test(tier.case bash -c "echo the run was skipped; exit 77")
set_tests_properties(e2e.first e2e.second tier.run tier.case PROPERTIES SKIP_RETURN_CODE 77)
EOF
  (cd "$scratch/ctest" && ctest --output-junit junit.xml >/dev/null)
  verdict=$(python3 "$here/../ctest_counts.py" "$scratch/ctest/junit.xml" demo)
  for line in "== demo: 1 skipped (e2e.*): the tmpfs is missing" \
    "== demo: 1 skipped (e2e.*): the list case" "== demo: 2 skipped (tier.*): no DOSBox here" \
    "counts 0 0 4"; do
    grep -qxF "$line" <<<"$verdict" || fail "the verdict does not say \"$line\": $verdict"
  done
else
  skip_part "the verdict's reasons need$(missing_tools ctest python3)"
fi

finish "the shared scaffolding"
