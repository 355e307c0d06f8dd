# The boot the DOS benchmarks share, sourced after tests/dos/dos_images.sh:
# one kernel from BRIMZEL_DOS_SYSTEMS in QEMU as the real-DOS tests boot it, the
# boot diskette starting C:\RUN.BAT from a hard disk whose files are put in
# DIR/c first.

# A line of 80 bytes (78 and CR LF) with one OLD1, as many as KILOBYTES hold.
make_text() {  # make_text FILE KILOBYTES
  local lines=$(($2 * 1000 / 80))
  awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "LINE %06d OLD1 %s\r\n", i, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" }' >"$1"
}

# The diskette and the hard disk of SYSTEM in DIR, the shell in DIR/c, and
# in `partition` where mtools finds the hard disk's file system.
prepare_boot() {  # prepare_boot DIR SYSTEM
  local dir=$1 system=$2 shell_options
  mkdir -p "$dir/c"
  partition=@@1M
  if [ "$system" = msdos400 ]; then
    make_msdos4_boot_floppy "$dir/a.img"
    make_msdos4_hard_disk "$dir/c.img"
    partition=@@32256
  else
    make_boot_floppy "$dir/a.img" "$systems/$system/KERNEL.SYS"
    make_hard_disk "$dir/c.img"
  fi
  cp "$systems/$system/COMMAND.COM" "$dir/c/"
  nasm -f bin -o "$dir/c/QUIT.COM" "$here/quit.asm"
  case $system in
    freedos) shell_options='C:\ /E:1024 /P' ;;
    svardos) shell_options='/P' ;;
    # MS-DOS 4.00's defaults of 8 files are too few for the copy.
    msdos400) shell_options='C:\ /E:1024 /P' && printf 'FILES=20\r\nBUFFERS=20\r\n' >"$dir/CONFIG.SYS" ;;
  esac
  printf 'SHELL=C:\\COMMAND.COM %s\r\n' "$shell_options" >>"$dir/CONFIG.SYS"
  printf '@C:\\RUN.BAT\r\n' >"$dir/AUTOEXEC.BAT"
  mcopy -i "$dir/a.img" "$dir/CONFIG.SYS" "$dir/AUTOEXEC.BAT" ::/
}

# DIR/c's files onto the hard disk, then the boot, which RUN.BAT ends with
# QUIT.
run_boot() {  # run_boot DIR
  local dir=$1
  mcopy -i "$dir/c.img$partition" "$dir/c/"* ::/
  timeout 1800 "${qemu_dos[@]}" -drive if=floppy,index=0,file="$dir/a.img",format=raw \
    -drive if=ide,index=0,file="$dir/c.img",format=raw >/dev/null 2>&1 </dev/null || true
}
