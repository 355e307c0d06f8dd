#!/usr/bin/env bash
# lintian on the .deb in MADE: no error and no warning (tags of the
# information level are shown, not counted).
#   lintian_check.sh MADE
set -u
source "$(dirname "$0")/common.sh"
need lintian
deb=$(ls "$1"/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no .deb in $1"; finish; }
lintian --info --display-info --fail-on error,warning "$deb" 2>&1 |
  grep -v '^running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors or warnings on $deb"
finish
