# The diskette holding the named file write-protected during the copy:
# sourced by run_real_dos.sh for the kernels booted in QEMU. Each run has a
# diskette of its own, put in drive B: as a writable one ("HOST.COM I").
# The run's interpreter is PCMD.COM, which asks the host ("P") once the
# named file is deleted and then has C:\COMMAND.COM copy: the host changes
# the diskette in QEMU's monitor for the same one write-protected, the
# run's delay after it was asked, at once before it answers for a delay of
# 0, so that the copy meets it at its first write or later. The critical
# error the copy then meets, which the interpreter would put to the user,
# must end the run as a failure, with no key needed: a prompt waiting
# unseen would hang the boot.
protect_runs=(P1:0 P2:0 P3:0.05 P4:0.1 P5:0.15 P6:0.2 P7:0.3 P8:0.5)

# The runs go last in the batch, after the check of free memory: the
# current directory is C:\PN, "temp.tf_" there, and the named file
# B:\DATA.TXT, about 500 KB.
stage_protected_during_copy() {
  local run name
  protect_original=$work/protect.original protect_patched=$work/protect.patched
  make_text_pair 6400 67 "$protect_original" "$protect_patched"
  nasm -f bin -o "$work/c/PCMD.COM" "$here/signal_then_interpret.asm" || exit 2
  for run in "${protect_runs[@]}"; do
    name=${run%%:*}
    mkfs.fat -C "$work/$name.img" 1440 >/dev/null || exit 2
    mcopy -i "$work/$name.img" "$protect_original" ::/DATA.TXT || exit 2
    mkdir -p "$work/c/$name"
    printf 'b:\\data.txt old1 new2' >"$work/c/OUT/$name.TAI"
    printf 'C:\r\nCD \\%s\r\nC:\\HOST.COM I\r\nC:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\%s COMSPEC=C:\\PCMD.COM > C:\\OUT\\%s.CON\r\nC:\\HOST.COM W\r\nCD \\\r\n' \
      "$name" "$name" "$name" >>"$batch"
  done
}

# A run ends as one of two: patched (the diskette protected after the
# copy), or a failed copy: the message, the named file not the whole
# patched text, and "temp.tf_" read-only holding it all. Never a hang, an
# exit without the message, or output beside it. The runs protected before
# the copy started must have met it.
judge_protected_during_copy() {
  local run name outcomes="" status data temporary attributes
  verdict=()
  for run in "${protect_runs[@]}"; do
    name=${run%%:*}
    rm -f "$work/protect.data" "$work/protect.temporary"
    mcopy -n -i "$work/$name.img" ::/DATA.TXT "$work/protect.data" 2>/dev/null
    mcopy -n -i "$tools_image" "::/$name/TEMP.TF_" "$work/protect.temporary" 2>/dev/null
    status=$(cut -d' ' -f1 2>/dev/null <"$work/c/OUT/$name.STA" | tr -d '\r')
    if [ "${status:-}" = 0 ]; then
      [ "${run#*:}" = 0 ] && fail "$name: exit 0, though the diskette was protected before the copy"
      [ -s "$work/c/OUT/$name.CON" ] && fail "$name: exit 0 with output"
      cmp -s "$work/protect.data" "$protect_patched" || fail "$name: exit 0, DATA.TXT not the patched text"
      [ ! -e "$work/protect.temporary" ] || fail "$name: exit 0, TEMP.TF_ left"
      outcomes+=" $name:patched"
    elif [ "${status:-}" = 1 ]; then
      printf 'Brimzel error...\r\n' | cmp -s - "$work/c/OUT/$name.CON" ||
        fail "$name: exit 1, output not the message alone"
      if cmp -s "$work/protect.data" "$protect_original"; then
        fail "$name: the named file is there unchanged: the run never met the copy"
      else
        attributes=$(mattrib -i "$tools_image" "::/$name/TEMP.TF_" 2>/dev/null | cut -c1-10)
        cmp -s "$work/protect.temporary" "$protect_patched" ||
          fail "$name: DATA.TXT changed and TEMP.TF_ not the whole patched text"
        [[ $attributes == *R* ]] || fail "$name: DATA.TXT changed and TEMP.TF_ not read-only"
        outcomes+=" $name:copy-failed"
      fi
    else
      fail "$name: no exit status: the run never ended"
    fi
  done
  write_verdict diskette_write_protected_during_the_copy "${outcomes# }"
}
