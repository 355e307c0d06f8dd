# Where the runs on real DOS kernels find the kernels' files: sourced by
# run_real_dos.sh and pkg_install.sh. The files are not part of the project:
# BRIMZEL_DOS_SYSTEMS names the folder that holds them, each checked against
# the project's own list of their hashes, systems.sha256 beside this file.
# Without BRIMZEL_DOS_SYSTEMS the tier was not asked for, and a run is
# skipped, saying where the files are published. Where it names a folder
# that lacks a file the run needs, or a tool is missing, a run is skipped,
# or fails when BRIMZEL_REQUIRE_ALL=1; a file that differs fails it.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"

known_systems=$(dirname "${BASH_SOURCE[0]}")/systems.sha256

# Checks the files of the folder SYSTEMS against the project's list: every
# file of it there must have its hash, and those of the FOLDERS (the first
# component of a path, "freedos") must be there. Says which differ and
# fails, or which are missing and skips.
check_dos_systems() {  # check_dos_systems SYSTEMS FOLDER...
  local folder=$1 hash path differ="" absent=""
  shift
  while read -r hash path; do
    case $hash in '' | '#'*) continue ;; esac
    if [ -f "$folder/$path" ]; then
      [ "$(sha256sum <"$folder/$path" | cut -d' ' -f1)" = "$hash" ] || differ+=" $path"
    elif [[ " $* " == *" ${path%%/*} "* ]]; then
      absent+=" $path"
    fi
  done <"$known_systems"
  if [ -n "$differ" ]; then
    echo "refused: these DOS system files in $folder are not the ones tests/dos/systems.sha256 lists:$differ"
    exit 1
  fi
  [ -z "$absent" ] || skip "$folder lacks$absent"
}

# Sets systems to the folder, or skips. FILES says what the run needs there:
# the folders it names ("freedos/") must be there whole.
need_dos_systems() {  # need_dos_systems FILES TOOL...
  local files=$1 tool missing=""
  shift
  local where="a folder of the DOS system files, published in github.com/codercowboy/freedosbootdisks, github.com/sergev/pc-xt-svardos and github.com/microsoft/MS-DOS:
$files  each checked against tests/dos/systems.sha256"
  systems=${BRIMZEL_DOS_SYSTEMS:-}
  if [ -z "$systems" ]; then
    # Not asked for, which BRIMZEL_REQUIRE_ALL leaves a skip: a machine
    # without these files runs every other test.
    echo "skipped: set BRIMZEL_DOS_SYSTEMS to $where"
    exit 77
  fi
  [ -d "$systems" ] || skip "BRIMZEL_DOS_SYSTEMS=$systems is no folder; it must name $where"
  PATH=$PATH:/usr/sbin
  for tool; do command -v "$tool" >/dev/null || missing+=" $tool"; done
  [ -z "$missing" ] || skip "the real-DOS tests need$missing (Debian's qemu-system-x86, bochs, bochsbios,
  vgabios, bochs-sdl, nasm, mtools and dosfstools)"
  # shellcheck disable=SC2046 # one word a folder
  check_dos_systems "$systems" $(grep -o '[a-z0-9-]*/' <<<"$files" | tr -d / | sort -u)
}


# The 1984 kernel's machine in Bochs: two 360 KB diskettes, A: booted,
# unthrottled, its log in the work folder. Lines after the images are added
# as they stand (port_e9_hack for a test that reads port 0E9h).
write_bochs_config() {  # write_bochs_config FILE A_IMAGE B_IMAGE [LINE...]
  local file=$1 a=$2 b=$3
  shift 3
  {
    cat <<CONF
megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
floppya: 360k=$a, status=inserted
floppyb: 360k=$b, status=inserted
boot: floppy
display_library: sdl2
log: $work/bochs.log
panic: action=fatal
error: action=report
info: action=ignore
clock: sync=none
cpu: ips=10000000
CONF
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } >"$file"
}

kernel_files="  freedos/KERNEL.SYS, COMMAND.COM, BOOT12.BIN: FreeDOS kernel 2040, FreeCOM 0.82pl3 XMS_Swap and the
    FAT12 boot sector, from github.com/codercowboy/freedosbootdisks (GPL-2; sources at github.com/FDOS)
  svardos/KERNEL.SYS, COMMAND.COM: Enhanced DR-DOS kernel 20250427 and SvarCOM 2025.1, as shipped in
    SvarDOS 20250427, from github.com/sergev/pc-xt-svardos
"
msdos400_files="  msdos400/IO.SYS, MSDOS.SYS, COMMAND.COM, BOOTSECT.BIN, SUBST.EXE, JOIN.EXE, SHARE.EXE: MS-DOS 4.00,
    built from v4.0/src in github.com/microsoft/MS-DOS (MIT)
"
