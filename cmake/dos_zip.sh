#!/usr/bin/env bash
# Zips the DOS package's files, in the order given, as DOS unzip tools and
# package managers read a zip: each local header holds the file's real
# CRC-32 and sizes (no data descriptor after the data), no extra fields, no
# entries for folders. Every file gets the build's date (DOS times are
# local: UTC's) and the same mode, so two builds give the same bytes.
#   dos_zip.sh ZIP_PROGRAM ZIP EPOCH FILE...   (run in the folder of the files)
set -euo pipefail
zip_program=$1 zip=$2 epoch=$3
shift 3
chmod 644 "$@"
touch -d "@$epoch" "$@"
rm -f "$zip"
# Writing to a file it can seek in, zip puts the sizes in each local header.
TZ=UTC "$zip_program" -q -X -D -9 "$zip" "$@"
