#!/usr/bin/env bash
# Unpacks the DOS package into OUT and checks it is laid out as DOS package
# managers lay out theirs, in 8.3 names: APPINFO/BRIMZEL.LSM, BIN/BRIMZEL.COM
# and DOC/BRIMZEL/BRIMZEL.TXT, nothing else; the description and the
# manual as DOS text, each showing VERSION.
#   dos_zip_check.sh BRIMZEL.ZIP VERSION OUT
set -u
zip=$1 version=$2 out=$3
source "$(dirname "$0")/common.sh"
need unzip
rm -rf "$out"
unzip -q "$zip" -d "$out" || { fail "unzip $zip"; finish; }

listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected="APPINFO/BRIMZEL.LSM
BIN/BRIMZEL.COM
DOC/BRIMZEL/BRIMZEL.TXT"
[ "$listed" = "$expected" ] || fail "the zip holds:
$listed"
for name in $(unzip -Z1 "$zip" | tr '/' '\n' | sort -u); do
  [[ $name =~ ^[A-Z0-9_~!#$%\&\'()@^{}-]{1,8}(\.[A-Z0-9_~!#$%\&\'()@^{}-]{1,3})?$ ]] ||
    fail "$name is not an 8.3 name"
done

com=$out/BIN/BRIMZEL.COM
size=$(stat -c %s "$com" 2>/dev/null || echo 0)
[ "$size" -gt 0 ] && [ "$size" -le 65280 ] || fail "BRIMZEL.COM is $size bytes, not a .COM program's size"

lsm=$out/APPINFO/BRIMZEL.LSM
is_dos_text "$lsm"
[ "$(head -1 "$lsm")" = $'Begin3\r' ] || fail "BRIMZEL.LSM does not begin with Begin3"
[ "$(tail -1 "$lsm")" = $'End\r' ] || fail "BRIMZEL.LSM does not end with End"
lsm_field() { tr -d '\r' <"$lsm" | sed -n "s/^$1: *//p"; }
for field in Title Version Entered-date Description Keywords Author Platforms Copying-policy; do
  [ -n "$(lsm_field "$field")" ] || fail "BRIMZEL.LSM has no $field"
done
[ "$(lsm_field Version)" = "$version" ] || fail "BRIMZEL.LSM's version is '$(lsm_field Version)'"
[[ $(lsm_field Entered-date) =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
  fail "BRIMZEL.LSM's date is '$(lsm_field Entered-date)'"

manual=$out/DOC/BRIMZEL/BRIMZEL.TXT
is_dos_text "$manual"
text=$(tr -d '\r' <"$manual")
for words in "Brimzel $version" "$(lsm_field Entered-date)" "MS-DOS 2.10 or later" "80386" \
  "Brimzel error..." "temp.tf_"; do
  [[ $text == *"$words"* ]] || fail "BRIMZEL.TXT does not say \"$words\""
done
finish
