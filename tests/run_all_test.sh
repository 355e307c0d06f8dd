#!/usr/bin/env bash
# Runs tests/run_all as a newcomer's machine would, in a copy of the script
# and its helpers, with stand-ins for cmake and ctest so that no preset is
# really built, and checks what it says and how it exits:
#   run_all_test.sh SOURCE CASE   (SOURCE: the top of the checkout)
# no_clang: an ordinary user without sudo, no locale and no clang++: the
#   packages cannot be installed, and that is said with what to install;
#   the presets that need clang are skipped with the reason, the others run,
#   and the summary line ends it with status 0.
# failed_test: a test that fails is named before the summary line, and the
#   status is 1.
# own_error: a tool the script itself needs is missing: it still ends with
#   the summary line, counting that as a failure.
set -u
source=$1 case=$2
work=$(mktemp -d /tmp/bz.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }

# The tree: the real script, its counter and the real package installer.
tree=$work/tree
mkdir -p "$tree/tests" "$tree/tools"
cp "$source/tests/run_all" "$source/tests/ctest_counts.py" "$tree/tests/"
cp "$source/tools/install-packages" "$source/tools/apt-packages" "$tree/tools/"

# The PATH: the few real tools the scripts use, and stand-ins. No clang++,
# no sudo, no clang-format: they are simply not there.
bin=$work/bin
mkdir -p "$bin"
tools="bash env python3 dirname mkdir cat sed tr"
[ "$case" = own_error ] || tools+=" rm"
# The system's own, not a shim of the user's that needs more on PATH.
for tool in $tools; do
  real=$(PATH=/usr/bin:/bin command -v "$tool") || { echo "no $tool in /usr/bin or /bin" >&2; exit 2; }
  ln -s "$real" "$bin/$tool"
done
stand_in() {  # stand_in NAME BODY
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
stand_in id 'echo 1000'
stand_in dpkg-query 'exit 1'
stand_in apt-get 'echo "apt-get was run: $*" >>'"$work/log"'; exit 1'
stand_in ninja 'exit 0'
stand_in g++ 'exit 0'
stand_in cmake 'echo "cmake $*" >>'"$work/log"
# ctest --preset NAME --output-junit run_all.xml: two tests in each preset,
# one of them failing in the default preset for failed_test.
outcome=run
[ "$case" = failed_test ] && outcome=fail
stand_in ctest 'preset=$2; echo "ctest $preset" >>'"$work/log"'
mkdir -p "build/$preset"; second=run; [ "$preset" = default ] && second='"$outcome"'
printf "<testsuite><testcase name=\"unit.one\" status=\"run\"/><testcase name=\"e2e.two\" status=\"%s\"/></testsuite>\n" "$second" >"build/$preset/run_all.xml"'

env -i PATH="$bin" HOME="$work" "$bin/bash" "$tree/tests/run_all" >"$work/out" 2>&1
status=$?
out=$(cat "$work/out")
last=$(tail -n 1 "$work/out")
has() { grep -qF -- "$1" "$work/out" || fail "it does not say \"$1\""; }

[[ $last =~ ^[0-9]+\ passed,\ [0-9]+\ failed,\ [0-9]+\ skipped$ ]] ||
  fail "its last line is \"$last\", not the summary"
case $case in
  no_clang)
    [ "$status" = 0 ] || fail "exit status $status, expected 0"
    has "Not root and no sudo: install these as root first: cmake ninja-build g++"
    has "== dos: skipped, it needs clang++"
    has "== fuzz: skipped, it needs clang++"
    has "== style: skipped, it needs clang-format (clang-format) clang-tidy (clang-tidy)"
    grep -q '^ctest default$' "$work/log" || fail "the default preset's tests did not run"
    grep -q 'apt-get was run' "$work/log" && fail "apt-get was run without root or sudo"
    [[ $last == *" 0 failed, "* ]] || fail "the summary counts failures: $last"
    ;;
  failed_test)
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    named=$(sed -n '/^Failed:$/,$p' "$work/out")
    [ "$(sed -n 2p <<<"$named")" = "  default: e2e.two" ] || fail "the failed test is not named: $named"
    [ "$(wc -l <<<"$named")" = 3 ] || fail "more than the one failure is named: $named"
    [[ $last == *" 1 failed, "* ]] || fail "the summary does not count the failure: $last"
    ;;
  own_error)
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    has "== tests/run_all stopped at an error of its own"
    has "  tests/run_all itself (status"
    ;;
esac
if [ "$failures" != 0 ]; then
  echo "--- what tests/run_all printed:"
  echo "$out"
  exit 1
fi
echo "ok $case"
