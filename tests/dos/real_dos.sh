# Where the runs on real DOS kernels find the kernels' files: sourced by
# run_real_dos.sh and pkg_install.sh. The files are not part of the project:
# BRIMZEL_DOS_SYSTEMS names the folder that holds them, checked against its
# SHA256SUMS. Without it, or without a tool, a run is skipped, or fails when
# BRIMZEL_REQUIRE_REAL_DOS=1.

skip() {
  echo "skipped: $*"
  [ "${BRIMZEL_REQUIRE_REAL_DOS:-}" = 1 ] && exit 1
  exit 77
}

# Sets systems to the folder, or skips. FILES says what the run needs there.
need_dos_systems() {  # need_dos_systems FILES TOOL...
  local files=$1 tool missing=""
  shift
  systems=${BRIMZEL_DOS_SYSTEMS:-}
  [ -n "$systems" ] && [ -f "$systems/SHA256SUMS" ] ||
    skip "set BRIMZEL_DOS_SYSTEMS to a folder of the DOS system files, published in github.com/codercowboy/freedosbootdisks, github.com/sergev/pc-xt-svardos and github.com/microsoft/MS-DOS, with a SHA256SUMS file:
$files  with a SHA256SUMS file listing them"
  PATH=$PATH:/usr/sbin
  for tool; do command -v "$tool" >/dev/null || missing+=" $tool"; done
  [ -z "$missing" ] || skip "the real-DOS tests need$missing (Debian's qemu-system-x86, bochs, bochsbios,
  vgabios, bochs-sdl, nasm, mtools and dosfstools)"
  (cd "$systems" && sha256sum --quiet -c SHA256SUMS) || { echo "the DOS system files do not match SHA256SUMS"; exit 1; }
}

kernel_files="  freedos/KERNEL.SYS, COMMAND.COM, BOOT12.BIN: FreeDOS kernel 2040, FreeCOM 0.82pl3 XMS_Swap and the
    FAT12 boot sector, from github.com/codercowboy/freedosbootdisks (GPL-2; sources at github.com/FDOS)
  svardos/KERNEL.SYS, COMMAND.COM: Enhanced DR-DOS kernel 20250427 and SvarCOM 2025.1, as shipped in
    SvarDOS 20250427, from github.com/sergev/pc-xt-svardos
"
msdos400_files="  msdos400/IO.SYS, MSDOS.SYS, COMMAND.COM, BOOTSECT.BIN, SUBST.EXE, JOIN.EXE, SHARE.EXE: MS-DOS 4.00,
    built from v4.0/src in github.com/microsoft/MS-DOS (MIT)
"
