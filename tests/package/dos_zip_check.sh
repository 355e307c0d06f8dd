#!/usr/bin/env bash
# Unpacks the DOS package into OUT and checks it is laid out as DOS package
# managers lay out theirs, in 8.3 names: APPINFO/BRIMZEL.LSM, BIN/BRIMZEL.COM
# DOC/BRIMZEL/BRIMZEL.TXT and DOC/BRIMZEL/LICENSE.TXT, nothing else; the
# description and the manual as DOS text, each showing VERSION, and the
# licence, MIT as the description says, the same as LICENSE. Each local header holds its
# file's real CRC-32 and compressed size, with no data descriptor, since DOS
# unzip tools and package managers walk the local headers; BRIMZEL.SVP, the
# name SvarDOS's PKG looks for, is the same zip.
#   dos_zip_check.sh BRIMZEL.ZIP VERSION OUT LICENSE
set -u
zip=$1 version=$2 out=$3 license=$4
source "$(dirname "$0")/common.sh"
need unzip
rm -rf "$out"
unzip -q "$zip" -d "$out" || { fail "unzip $zip"; finish; }

listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected="APPINFO/BRIMZEL.LSM
BIN/BRIMZEL.COM
DOC/BRIMZEL/BRIMZEL.TXT
DOC/BRIMZEL/LICENSE.TXT"
[ "$listed" = "$expected" ] || fail "the zip holds:
$listed"
[ "$(dirname "$zip")" = . ] && svp=BRIMZEL.SVP || svp=$(dirname "$zip")/BRIMZEL.SVP
cmp -s "$zip" "$svp" || fail "$svp is not the same zip as $zip"

# The little-endian number of COUNT bytes at OFFSET in the zip.
number_at() {  # number_at OFFSET COUNT
  local bytes value=0 i
  read -r -a bytes < <(od -An -tu1 -j "$1" -N "$2" "$zip")
  for ((i = ${#bytes[@]} - 1; i >= 0; i--)); do value=$((value * 256 + bytes[i])); done
  echo "$value"
}
# The central directory's CRC and compressed size of each file, in order,
# against what its local header says.
offset=0
while read -r central_crc central_size; do
  [ "$(number_at "$offset" 4)" = $((0x04034b50)) ] || { fail "no local header at $offset"; break; }
  flags=$(number_at $((offset + 6)) 2)
  crc=$(printf %08x "$(number_at $((offset + 14)) 4)") size=$(number_at $((offset + 18)) 4)
  [ $((flags & 8)) = 0 ] || fail "the local header at $offset sets flag bit 3 (a data descriptor)"
  [ "$crc" = "$central_crc" ] || fail "the local header at $offset says CRC $crc, not $central_crc"
  [ "$size" = "$central_size" ] || fail "the local header at $offset says $size bytes, not $central_size"
  offset=$((offset + 30 + $(number_at $((offset + 26)) 2) + $(number_at $((offset + 28)) 2) + central_size))
done < <(unzip -Zv "$zip" | awk '/32-bit CRC value/ { crc = $NF } /^  compressed size:/ { print crc, $3 }')
[ "$(number_at "$offset" 4)" = $((0x02014b50)) ] || fail "the central directory does not follow the files"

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
# PKG LIST shows the description's first line alone, from column 19 to 79.
summary=$(lsm_field Description)
[[ $summary == *. ]] && [ "${#summary}" -le 61 ] ||
  fail "BRIMZEL.LSM's description begins '$summary', not a sentence of at most 61 columns"
[ "$(lsm_field Copying-policy)" = MIT ] || fail "BRIMZEL.LSM's Copying-policy is '$(lsm_field Copying-policy)'"
is_license_text "$out/DOC/BRIMZEL/LICENSE.TXT" "$license"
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
