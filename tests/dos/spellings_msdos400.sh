# MS-DOS 4.00's other spellings of one file, sourced by run_real_dos.sh:
# SUBST gives a folder a drive letter of its own, and JOIN shows a drive as
# a folder of another. Through either, a name may be "temp.tf_" spelled
# unlike the program's own, which must be refused with the file unchanged,
# or the named file, which must be patched. The runs share one boot with
# SHARE loaded, after the free-memory walk, which SHARE would change.
#
# Each run: a folder of the cases' diskette (A:), the commands that make
# the drives as the run needs them and its current directory, its tail,
# its exit status, what it must leave, and its verdict's name. E: is
# substituted; A: is joined to C:\JA.
spelling_runs=(
  'S1|SUBST E: A:\S1;A:;CD \S1|e:\temp.tf_ old1 new2|1|temp.tf_=OLD1\r\n|temporary_file_through_a_substituted_drive'
  'S2|SUBST E: /D;SUBST E: A:\S2;A:;CD \S2|e:\data.txt old1 new2|0|DATA.TXT=NEW2\r\n|named_file_through_a_substituted_drive'
  'S3|SUBST E: /D;SUBST E: A:\S3;E:;CD \|a:\s3\temp.tf_ old1 new2|1|temp.tf_=OLD1\r\n|temporary_file_by_its_real_path_from_a_substituted_drive'
  'S4|A:;SUBST E: /D;SUBST E: A:\S4;E:;CD \|data.txt old1 new2|0|DATA.TXT=NEW2\r\n|named_file_on_a_substituted_current_drive'
  'S5|A:;SUBST E: /D;SUBST E: A:\;CD \S5|e:\s5\.\temp.tf_ old1 new2|1|temp.tf_=OLD1\r\n|temporary_file_through_a_substituted_root_and_a_dot'
  'J1|C:;SUBST E: /D;JOIN A: C:\JA;CD \JA\J1|c:\ja\j1\temp.tf_ old1 new2|1|temp.tf_=OLD1\r\n|temporary_file_through_a_joined_drive'
  'J2|CD \JA\J2|data.txt old1 new2|0|DATA.TXT=NEW2\r\n|named_file_in_a_joined_folder'
  'J3|CD \JA\J3|c:\ja\j3\data.txt old1 new2|0|DATA.TXT=NEW2\r\n|named_file_through_a_joined_folder_by_its_full_path'
  'J4|CD \JA\J4|..\j4\temp.tf_ old1 new2|1|temp.tf_=OLD1\r\n|temporary_file_through_the_parent_in_a_joined_folder'
)

stage_spellings() {
  local run name commands tail status after command file
  cp "$systems/msdos400/SUBST.EXE" "$systems/msdos400/JOIN.EXE" "$systems/msdos400/SHARE.EXE" "$work/c/"
  mkdir -p "$work/c/JA"
  printf 'C:\r\nC:\\SHARE.EXE > NUL\r\n' >>"$batch"
  for run in "${spelling_runs[@]}"; do
    IFS='|' read -r name commands tail status after _ <<<"$run"
    mmd -i "$cases_image" "::/$name"
    file=DATA.TXT
    [[ $after == temp.tf_* ]] && file=TEMP.TF_
    printf 'OLD1\r\n' >"$work/old"
    mcopy -i "$cases_image" "$work/old" "::/$name/$file"
    printf '%s' "$tail" >"$work/c/OUT/$name.TAI"
    IFS=';' read -r -a commands <<<"$commands"
    for command in "${commands[@]}"; do printf '%s\r\n' "$command" >>"$batch"; done
    printf 'C:\\RUN.COM C:\\BRIMZEL.COM C:\\OUT\\%s > C:\\OUT\\%s.CON\r\n' "$name" "$name" >>"$batch"
  done
  printf 'C:\r\nCD \\\r\nJOIN A: /D\r\n' >>"$batch"
}

judge_spellings() {
  local run name commands tail status after verdict_name console
  for run in "${spelling_runs[@]}"; do
    IFS='|' read -r name commands tail status after verdict_name <<<"$run"
    verdict=()
    console=-
    [ "$status" = 1 ] && console='Brimzel error...\r\n'
    check_run "$work/c/OUT/$name" "$status" "$console"
    check_folder "$cases_image" "$name" "$after"
    write_verdict "$verdict_name"
  done
}
