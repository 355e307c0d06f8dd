# What every end-to-end script shares, on every platform: sourced first.
#   need TOOL...          skips unless each TOOL is installed
#   skip REASON           skips the script with REASON
#   skip_part REASON      goes on without one part; the verdict is a skip
#   fail WHAT             counts a failure and says what failed
#   make_work [TEMPLATE]  a fresh folder in `work`, removed at the exit
#   at_exit COMMAND       runs COMMAND at the exit, before what came before it
#   finish [WHAT]         exits with the verdict: "ok WHAT", a failure or a skip
# A skip exits 77 (CTest's SKIP_RETURN_CODE) after a line "skipped: REASON",
# which tests/run_all quotes in its verdict. BRIMZEL_REQUIRE_ALL=1 turns
# every skip into a failure: there a skip would hide a missing tool.

failures=${failures:-0}
parts_skipped=()

fail() {
  echo "FAIL${case_name:+ $case_name}: $*"
  failures=$((failures + 1))
}

skip() {
  echo "skipped: $*"
  if [ "${BRIMZEL_REQUIRE_ALL:-}" = 1 ]; then
    echo "FAIL: BRIMZEL_REQUIRE_ALL=1, and this was skipped"
    exit 1
  fi
  exit 77
}

skip_part() {
  echo "skipped: $*"
  parts_skipped+=("$*")
}

# Prints the TOOLs that are not installed, each after a blank (sbin folders
# included, which an ordinary user's PATH may lack).
missing_tools() {  # missing_tools TOOL...
  local tool missing=""
  for tool; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || [ -x "/sbin/$tool" ] ||
      missing+=" $tool"
  done
  echo "$missing"
}

need() {  # need TOOL...
  local missing
  missing=$(missing_tools "$@")
  [ -z "$missing" ] || skip "$(basename "$0") needs$missing"
}

exit_commands=()
run_exit_commands() {
  local i
  for ((i = ${#exit_commands[@]} - 1; i >= 0; i--)); do eval "${exit_commands[i]}"; done
}
at_exit() {  # at_exit COMMAND
  [ ${#exit_commands[@]} -gt 0 ] || trap run_exit_commands EXIT
  exit_commands+=("$1")
}

# A folder the script may make read-only inside: made writable again before
# it is removed. Called again, another folder, and `work` names the newest.
make_work() {  # make_work [TEMPLATE]
  local quoted
  work=$(mktemp -d "${1:-/tmp/bz.XXXXXX}") || exit 2
  printf -v quoted '%q' "$work"
  at_exit "chmod -R u+rwx $quoted 2>/dev/null; rm -rf $quoted"
}

finish() {  # finish [WHAT]
  [ "$failures" = 0 ] || exit 1
  if [ ${#parts_skipped[@]} -gt 0 ]; then
    # The reasons again, last, where a reader of the log looks first.
    local last=$((${#parts_skipped[@]} - 1)) reason
    for reason in "${parts_skipped[@]:0:last}"; do echo "skipped: $reason"; done
    skip "${parts_skipped[last]}"
  fi
  echo "ok${1:+ $1}"
  exit 0
}
