#!/usr/bin/env bash
# Checks the Windows zip CPack made in MADE: one folder holding brimzel.exe,
# README.TXT (CR LF text showing VERSION) and LICENSE.TXT (LICENSE as CR LF
# text), nothing else; the brimzel.exe unpacked from it patches the sample
# under Wine.
#   windows_zip_check.sh MADE VERSION SAMPLE LICENSE
set -u
made=$1 version=$2 sample=$(realpath "$3") license=$4
source "$(dirname "$0")/common.sh"
need unzip wine
zip=$made/brimzel-$version-windows-x86_64.zip
[ -f "$zip" ] || { fail "no $zip"; finish; }
out=$(mktemp -d /tmp/bz.XXXXXX)
trap 'rm -rf "$out"' EXIT
unzip -q "$zip" -d "$out" || fail "unzip $zip"

folder=brimzel-$version-windows-x86_64
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected="$folder/LICENSE.TXT
$folder/README.TXT
$folder/brimzel.exe"
[ "$listed" = "$expected" ] || fail "the zip holds:
$listed"

is_license_text "$out/$folder/LICENSE.TXT" "$license"
readme=$out/$folder/README.TXT
is_dos_text "$readme"
text=$(tr -d '\r' <"$readme")
for words in "Brimzel $version for 64-bit Windows" "brimzel FILE SEARCH REPLACEMENT" "Brimzel error..."; do
  [[ $text == *"$words"* ]] || fail "README.TXT does not say \"$words\""
done

mkdir -p "$HOME" "$TMPDIR"
unset DISPLAY
patches_the_sample "$sample" wine "$out/$folder/brimzel.exe"
finish
