# The end-to-end table on a DOS disk: sourced by every DOS runner (DOSBox,
# and the real kernels in QEMU and Bochs), so that each stages the cases
# and judges what they left in the same way.
#
# Each case lives in a folder of its own, C1, C2..., on the FAT image
# $cases_image, reached in DOS as drive A:. Its tail goes to
# $work/c/OUT/N.TAI; the batch file $batch runs it through RUN.COM from
# $tools (the drive and folder holding RUN.COM and BRIMZEL.COM, and OUT).
# After the run the runner puts OUT's files back in $work/c/OUT, and
# judge_cases leaves a verdict for each case in $work/verdicts/NAME.
#
# The runner sets: work, cases_image, batch, tools (e.g. "C:"), and
# interpreter, the program the table's "Z:\COMMAND.COM" stands for (DOSBox's
# own shell is on Z:); optionally run_command, how the batch starts RUN.COM
# (by default $tools\RUN.COM).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/table.sh"
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1

image_path() { tr 'a-z' 'A-Z' <<<"$1"; }

# A text of COUNT numbered lines, each with OLD1 and WIDTH bytes of X after
# it, and the same text with NEW2: the large files the DOS-only cases fill
# disks and buffers with.
make_text_pair() {  # make_text_pair COUNT WIDTH ORIGINAL PATCHED
  awk -v count="$1" -v width="$2" 'BEGIN {
    filler = ""
    while (length(filler) < width) filler = filler "X"
    for (i = 0; i < count; i++) printf "LINE %04d OLD1 %s\r\n", i, filler
  }' >"$3"
  sed 's/OLD1/NEW2/' "$3" >"$4"
}

# mtools takes an apostrophe for a byte no short name holds, and gives such
# a name a long name beside a mangled short one, which DOS would see instead:
# the file is made under a stand-in name, and its directory entry is then
# given the real name in the image.
stand_ins=0
add_file_by_stand_in() {  # add_file_by_stand_in FOLDER NAME
  local name=${2##*/} folder=$1 base extension
  [[ $2 == */* ]] && folder+=/${2%/*}
  stand_ins=$((stand_ins + 1))
  local stand_in
  stand_in=$(printf 'BZ%06d' "$stand_ins")
  mcopy -i "$cases_image" "$work/content" "::/$folder/$stand_in.STD" || return 1
  base=${name%%.*} extension=""
  [[ $name == *.* ]] && extension=${name#*.}
  printf -v name '%-8s%-3s' "$base" "$extension"
  STAND_IN="${stand_in}STD" REAL_NAME=$name perl -0777 -pi -e \
    's/\Q$ENV{STAND_IN}\E/$ENV{REAL_NAME}/' "$cases_image"
}

add_entry() {  # add_entry FOLDER ENTRY
  parse_entry "$2"
  local target=::/$1/$(image_path "$entry_name")
  case $entry_kind in
    dir) mmd -i "$cases_image" "$target" ;;
    link) return 1 ;;
    *)
      printf '%b' "$entry_content" >"$work/content"
      if [[ $entry_name == *"'"* ]]; then
        add_file_by_stand_in "$1" "$(image_path "$entry_name")" || return 1
      else
        mcopy -i "$cases_image" "$work/content" "$target"
      fi ;;
  esac
  local attributes=""
  for flag in $entry_flags; do
    case $flag in
      readonly) attributes+=" +r" ;;
      hidden) attributes+=" +h" ;;
      system) attributes+=" +s" ;;
    esac
  done
  [ -z "$attributes" ] || mattrib -i "$cases_image" $attributes "$target"
}

# Appends to $batch the lines that run every DOS case of TABLE, each in its
# own folder with its environment set for it alone, and stages each case's
# files and tail. Lists "FOLDER NAME" in $work/folders.
# Fails, before staging any case of TABLE, when it repeats a name or holds
# one that a table staged before holds too.
stage_cases() {  # stage_cases TABLE
  local table=$1 name names number folder entry setting settings
  names=$(cases_for "$table" dos) || return 1
  # A second table's cases follow the first's.
  number=$(cat "$work/folders" 2>/dev/null | wc -l)
  while IFS= read -r name; do
    if [ -n "$name" ] && grep -q " $name\$" "$work/folders" 2>/dev/null; then
      echo "$table has a case named $name, as a table staged before it does" >&2
      return 1
    fi
  done <<<"$names"
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    number=$((number + 1))
    folder=C$number
    echo "$folder $name" >>"$work/folders"
    read_case "$table" "$name"
    mmd -i "$cases_image" "::/$folder"
    while IFS= read -r entry; do
      add_entry "$folder" "$entry" ||
        echo "FAIL $name: the entry '$entry' cannot be made on DOS" >"$work/verdicts/$name"
    done < <(list_entries "$case_before")
    # @FOLDER@ in a tail stands for the case's own folder.
    printf '%b' "$(expand_repeats "${case_tail//@FOLDER@/$folder}")" >"$work/c/OUT/$number.TAI"
    # RUN.COM makes the case's settings in its child's environment alone,
    # since an interpreter may need COMSPEC for itself.
    settings=""
    if [ -n "${case_environment:-}" ]; then
      while IFS= read -r setting; do
        printf -v setting '%b' "$setting"
        [ "$setting" = 'COMSPEC=Z:\COMMAND.COM' ] && setting=COMSPEC=$interpreter
        settings+=" $setting"
      done < <(tr '|' '\n' <<<"$case_environment")
    fi
    printf 'A:\r\nCD \\%s\r\n%s %s\\BRIMZEL.COM %s\\OUT\\%s%s > %s\\OUT\\%s.CON\r\n' \
      "$folder" "${run_command:-$tools\\RUN.COM}" "$tools" "$tools" "$number" "$settings" "$tools" "$number" >>"$batch"
  done <<<"$names"
}

# What every check reports through: the runner's list `verdict`.
fail() { verdict+=("$*"); }

# FOLDER, a folder of IMAGE (an mtools image name), must hold what COLUMN,
# a "files after" column, lists: the names, each file's bytes and its DOS
# attributes.
check_folder() {  # check_folder IMAGE FOLDER COLUMN
  local image=$1 folder=$2 column=$3 copy actual_tree listing_matches entry path attributes
  local flag letter has wants
  copy=$work/after/$(tr -c 'A-Za-z0-9\n' _ <<<"${image##*/}")
  mkdir -p "$copy"
  mcopy -s -n -i "$image" "::/$folder" "$copy/" 2>/dev/null
  actual_tree=$(mdir -a -/ -b -i "$image" "::/$folder" 2>/dev/null |
    sed -e "s|^::/$folder/||" -e 's|/$||' | while IFS= read -r path; do
      [ -d "$copy/$folder/$path" ] && echo "$path/" || echo "$path"
    done | sort)
  listing_matches=yes
  check_listing "$actual_tree" "$column" fold || listing_matches=no
  while IFS= read -r entry; do
    parse_entry "$entry"
    [ "$entry_kind" = file ] || continue
    path=$copy/$folder/$(image_path "$entry_name")
    if [ ! -f "$path" ]; then
      [ "$listing_matches" = yes ] && fail "$entry_name could not be read back from the image"
      continue
    fi
    check_bytes "$entry_name" "$path" "$entry_content"
    attributes=$(mattrib -i "$image" "::/$folder/$(image_path "$entry_name")" | cut -c1-10)
    for flag in readonly hidden system; do
      letter=$(case $flag in readonly) echo R ;; hidden) echo H ;; system) echo S ;; esac)
      has=no
      [[ $attributes == *$letter* ]] && has=yes
      wants=no
      [[ $entry_flags == *" $flag "* ]] && wants=yes
      [ "$has" = "$wants" ] || fail "$entry_name: attribute $flag is $has, expected $wants"
    done
  done < <(list_entries "$column")
}

# What RUN.COM recorded of a run in BASE.STA and its console in BASE.CON
# (paths on the host): the exit status STATUS, break checking back at the
# user's 1, and exactly CONSOLE (escapes decoded; "-" for nothing).
check_run() {  # check_run BASE STATUS CONSOLE
  local status before after
  read -r status before after < <(tr -d '\r' 2>/dev/null <"$1.STA")
  [ "${status:-none}" = "$2" ] || fail "exit status ${status:-none}, expected $2"
  [ "${after:-}" = 1 ] || fail "break checking was ${after:-unknown} after the run, not the user's 1"
  check_bytes console "$1.CON" "${3/#-/}"
}

# Reads back every file a case left, its bytes and its attributes, and the
# status and console RUN.COM recorded, and writes the case's verdict; each
# case is read from the first TABLE that holds it.
judge_cases() {  # judge_cases TABLE...
  local folder name table
  while read -r folder name; do
    [ -e "$work/verdicts/$name" ] && continue
    for table; do read_case "$table" "$name" && break; done
    verdict=()
    check_folder "$cases_image" "$folder" "$case_after"
    check_run "$work/c/OUT/${folder#C}" "$case_status" "$case_console"
    write_verdict "$name"
  done <"$work/folders"
}

# A run on a disk that filled while "temp.tf_" was written, with DATA.TXT
# in the root of IMAGE (an mtools image name): the message alone, DATA.TXT
# unchanged, and TEMP.TF_ left holding the start of the patched text.
# DATA and TEMPORARY, when given, are where the run's DATA.TXT and TEMP.TF_
# were moved to on IMAGE.
judge_full_disk() {  # judge_full_disk IMAGE ORIGINAL PATCHED OUT_BASE [DATA TEMPORARY]
  local image=$1 original=$2 patched=$3 base=$4 data=${5:-DATA.TXT} temporary=${6:-TEMP.TF_} size
  verdict=()
  rm -f "$work/full.data" "$work/full.temporary"
  mcopy -n -i "$image" "::/$data" "$work/full.data" 2>/dev/null
  mcopy -n -i "$image" "::/$temporary" "$work/full.temporary" 2>/dev/null
  [ "$(tr -d '\r' 2>/dev/null <"$base.STA" | cut -d' ' -f1)" = 1 ] || verdict+=("exit status not 1")
  printf 'Brimzel error...\r\n' >"$work/expected"
  cmp -s "$base.CON" "$work/expected" || verdict+=("console is not the message alone")
  cmp -s "$work/full.data" "$original" || verdict+=("DATA.TXT changed")
  # The directory keeps TEMP.TF_, but after the disk filled DOSBox's FAT
  # driver may have left its clusters unreadable: its bytes are checked
  # only where they can be read back.
  mdir -b -i "$image" "::/$temporary" >/dev/null 2>&1 || verdict+=("no TEMP.TF_ left")
  cmp -s "$work/full.temporary" "$patched" && verdict+=("TEMP.TF_ holds all the text: the disk never filled")
  size=$(stat -c %s "$work/full.temporary" 2>/dev/null || echo 0)
  cmp -s -n "$size" "$work/full.temporary" "$patched" || verdict+=("TEMP.TF_ is not the start of the patched text")
  write_verdict disk_fills_while_writing_the_temporary_file "$size bytes of TEMP.TF_ readable"
}

# OLDCPU.COM, the start code built to take an older processor's path, run
# from FOLDER (on the cases' image, with a DATA.TXT) as BRIMZEL.COM would be:
# stage_old_processor writes its files and the batch line, in $tools.
stage_old_processor() {  # stage_old_processor OLDCPU.COM FOLDER
  cp "$1" "$work/c/OLDCPU.COM"
  printf 'OLD1\r\n' >"$work/old"
  mmd -i "$cases_image" "::/$2"
  mcopy -i "$cases_image" "$work/old" "::/$2/DATA.TXT"
  printf 'data.txt old1 new2' >"$work/c/OUT/OLDCPU.TAI"
  printf 'A:\r\nCD \\%s\r\n%s %s\\OLDCPU.COM %s\\OUT\\OLDCPU > %s\\OUT\\OLDCPU.CON\r\nCD \\\r\n' \
    "$2" "${run_command:-$tools\\RUN.COM}" "$tools" "$tools" "$tools" >>"$batch"
}

# The refusal alone: the message, exit status 1, DATA.TXT as it was.
judge_old_processor() {  # judge_old_processor FOLDER
  verdict=()
  check_run "$work/c/OUT/OLDCPU" 1 'Brimzel error...\r\n'
  check_folder "$cases_image" "$1" 'DATA.TXT=OLD1\r\n'
  write_verdict older_processor_is_refused
}

# The verdict of NAME from the list `verdict` of what failed.
write_verdict() {  # write_verdict NAME [NOTE]
  if [ ${#verdict[@]} -eq 0 ]; then
    echo "ok $1${2:+ ($2)}" >"$work/verdicts/$1"
  else
    (IFS=';' && echo "FAIL $1: ${verdict[*]}") >"$work/verdicts/$1"
  fi
}

summarize_verdicts() {  # summarize_verdicts LABEL
  local passed failed
  passed=$(grep -l '^ok' "$work"/verdicts/* 2>/dev/null | wc -l)
  failed=$(grep -L '^ok' "$work"/verdicts/* 2>/dev/null | wc -l)
  cat "$work"/verdicts/* | grep -v '^ok' || true
  echo "$1: $passed passed, $failed failed"
}
