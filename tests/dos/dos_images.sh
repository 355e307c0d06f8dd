# Disk images that boot FreeDOS and SvarDOS in QEMU: sourced by the
# real-DOS runner and the DOS benchmark. They read $systems, the folder of
# DOS system files.

le32() {  # four little-endian bytes
  local n=$1
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8 & 255)))"
  printf "\\x$(printf %02x $((n >> 16 & 255)))\\x$(printf %02x $((n >> 24 & 255)))"
}

# A FreeDOS boot floppy: mkfs.fat's disk parameters under the FreeDOS code.
make_boot_floppy() {  # make_boot_floppy IMAGE KERNEL
  mkfs.fat -C "$1" 1440 >/dev/null || exit 2
  dd if="$systems/freedos/BOOT12.BIN" of="$1" bs=1 count=3 conv=notrunc status=none
  dd if="$systems/freedos/BOOT12.BIN" of="$1" bs=1 skip=62 seek=62 count=450 conv=notrunc status=none
  mcopy -i "$1" "$2" ::/KERNEL.SYS
}

# A hard disk of MIB MiB (32 by default, 4 at least): one FAT16 partition
# (type 0Eh) at sector 2048, of 512-byte clusters on a small disk; mtools
# reaches it as IMAGE@@1M.
make_hard_disk() {  # make_hard_disk IMAGE [MIB]
  local mib=${2:-32} sectors cluster=()
  sectors=$((mib * 2048 - 2048))
  [ "$mib" -le 8 ] && cluster=(-s 1)
  truncate -s "${mib}M" "$1"
  { printf '\x00\xfe\xff\xff\x0e\xfe\xff\xff'; le32 2048; le32 $sectors; } |
    dd of="$1" bs=1 seek=446 conv=notrunc status=none
  printf '\x55\xaa' | dd of="$1" bs=1 seek=510 conv=notrunc status=none
  mkfs.fat -F 16 "${cluster[@]}" --offset=2048 -h 2048 -D 0x80 "$1" $((sectors / 2)) >/dev/null || exit 2
}

# QEMU as the real-DOS runs boot it, from drive A:; the debug-exit device
# lets QUIT.COM end the run from a batch file. The caller adds its drives.
qemu_dos=(qemu-system-i386 -accel tcg -machine pc -cpu 486 -m 16 -nodefaults -vga std
  -display none -no-reboot -boot a -device isa-debug-exit,iobase=0xf4,iosize=0x04)

# An MS-DOS 4.00 boot floppy: mkfs.fat's disk parameters under the jump,
# OEM name and code of MS-DOS 4.00's boot sector, which loads IO.SYS and
# MSDOS.SYS only as the first two entries of the root.
make_msdos4_boot_floppy() {  # make_msdos4_boot_floppy IMAGE
  local system=$systems/msdos400 name
  mkfs.fat -C "$1" 1440 >/dev/null || exit 2
  dd if="$system/BOOTSECT.BIN" of="$1" bs=1 count=11 conv=notrunc status=none
  dd if="$system/BOOTSECT.BIN" of="$1" bs=1 skip=62 seek=62 count=450 conv=notrunc status=none
  for name in IO.SYS MSDOS.SYS; do
    mcopy -i "$1" "$system/$name" "::/$name" || exit 2
    mattrib -i "$1" +r +h +s "::/$name"
  done
}

# A hard disk of MIB MiB that MS-DOS 4.00 takes: it knows only partition
# types 04h and 06h, expects one reserved sector and trusts the disk
# parameters only behind its own OEM name. One FAT16 partition from
# sector 63, in cylinders of 16 heads and 63 sectors; mtools reaches it as
# IMAGE@@32256. Small disks get 512-byte clusters.
make_msdos4_hard_disk() {  # make_msdos4_hard_disk IMAGE [MIB]
  local mib=${2:-32} cylinders total sectors type=0x04 cluster=()
  cylinders=$((mib * 2048 / (16 * 63))) total=$((cylinders * 16 * 63))
  sectors=$((total - 63))
  [ "$sectors" -ge 65536 ] && type=0x06
  [ "$mib" -le 8 ] && cluster=(-s 1)
  rm -f "$1"
  truncate -s $((total * 512)) "$1"
  # Begin at cylinder 0, head 1, sector 1; end at the last cylinder.
  local last=$((cylinders - 1))
  { printf '\x00\x01\x01\x00'; printf "\\x$(printf %02x $((type)))\\x0f\\x$(printf %02x $((((last >> 2) & 0xc0) | 63)))\\x$(printf %02x $((last & 255)))"
    le32 63; le32 $sectors; } | dd of="$1" bs=1 seek=446 conv=notrunc status=none
  printf '\x55\xaa' | dd of="$1" bs=1 seek=510 conv=notrunc status=none
  mkfs.fat -F 16 "${cluster[@]}" -R 1 -a -h 63 -D 0x80 -g 16/63 --offset=63 "$1" $((sectors / 2)) >/dev/null || exit 2
  printf 'MSDOS4.0' | dd of="$1" bs=1 seek=$((63 * 512 + 3)) conv=notrunc status=none
}
