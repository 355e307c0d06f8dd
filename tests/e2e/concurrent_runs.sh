#!/usr/bin/env bash
# Runs started all at once: eight on eight files with different texts in
# one current directory, eight on one file in it, and eight on one file
# from eight current directories of their own, round after round.
# Every run must exit 0, every file must come back patched exactly (the one
# file by each run in turn), and nothing may be left in the directory.
#   concurrent_runs.sh [--runner PREFIX] [--rounds N] [--size BYTES] [--one-directory] BRIMZEL
# PREFIX (e.g. "wine") is put before the program in each run;
# --one-directory leaves out the runs from eight directories, for a file
# system where only runs from one directory take turns.
set -u
runner="" rounds=6 size=$((4 << 20)) apart_rounds=1
while [ $# -gt 1 ]; do
  case $1 in
    --runner) runner=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --one-directory) apart_rounds=0; shift ;;
    *) break ;;
  esac
done
binary=$(realpath "$1")
runs=8
source "$(dirname "$0")/common.sh"
make_work /tmp/bzrace.XXXXXX
cd "$work" || exit 2
mkdir texts times
for i in $(seq 1 $runs); do mkdir "apart$i"; done

# A text of about `size` bytes whose every line is its own: `label` and the
# line's number, then `fields`, padded to 80 bytes.
make_text() {  # make_text LABEL FIELDS
  awk -v label="$1" -v fields="$2" -v size="$size" 'BEGIN {
    for (n = 0; total < size; ++n) {
      line = sprintf("%s %07d %s ", label, n, fields)
      while (length(line) < 78) line = line "."
      printf "%s\r\n", line
      total += 80
    }
  }'
}

tokens="" patched_tokens=""
for i in $(seq 1 $runs); do
  make_text "FILE$i" "OLD1 K$i" >"texts/$i.before"
  make_text "FILE$i" "NEW2 K$i" >"texts/$i.after"
  tokens+="K$i " patched_tokens+="X$i "
done
make_text SHARED "$tokens" >texts/shared.before
make_text SHARED "$patched_tokens" >texts/shared.after

# Starts every run of a round at once and waits for all; each run's start
# and end, in nanoseconds, go to times/N. With `apart` set, run N starts in
# the directory apartN.
run_round() {  # run_round NAME SEARCH REPLACEMENT ... (one triple per run)
  local i=1
  rm -f times/*
  while [ $# -gt 0 ]; do
    (
      directory=.
      [ -n "${apart:-}" ] && directory=apart$i
      start=$(date +%s%N)
      (cd "$directory" && exec $runner "$binary" "$1" "$2" "$3") >"times/$i.console" 2>/dev/null
      echo "$? $start $(date +%s%N)" >"times/$i"
    ) &
    shift 3
    i=$((i + 1))
  done
  wait
}

# Pairs of runs of the round whose lifetimes overlapped.
overlapping_pairs() {
  cat times/[0-9] | awk '{ start[NR] = $2; end[NR] = $3 }
    END {
      for (a = 1; a <= NR; ++a) for (b = a + 1; b <= NR; ++b)
        if (start[a] < end[b] && start[b] < end[a]) ++pairs
      print pairs + 0
    }'
}

check_round() {  # check_round WHAT
  local i
  for i in $(seq 1 $runs); do
    read -r status _ <"times/$i"
    [ "$status" = 0 ] || fail "$1 round $round: run $i exited $status"
    [ ! -s "times/$i.console" ] || fail "$1 round $round: run $i printed $(head -c 40 "times/$i.console")"
  done
  [ ! -e temp.tf_ ] || fail "$1 round $round: temp.tf_ is left"
  for i in $(seq 1 $runs); do
    [ ! -e "apart$i/temp.tf_" ] || fail "$1 round $round: apart$i/temp.tf_ is left"
  done
  local pairs
  pairs=$(overlapping_pairs)
  [ "$pairs" -gt 0 ] || fail "$1 round $round: no two runs overlapped"
  overlaps=$((overlaps + pairs))
}

overlaps=0
for round in $(seq 1 "$rounds"); do
  arguments=()
  for i in $(seq 1 $runs); do
    cp "texts/$i.before" "data$i.txt"
    arguments+=("data$i.txt" old1 new2)
  done
  run_round "${arguments[@]}"
  check_round "eight files"
  for i in $(seq 1 $runs); do
    cmp -s "data$i.txt" "texts/$i.after" || fail "eight files round $round: data$i.txt is not its own text patched"
  done

  cp texts/shared.before shared.txt
  arguments=()
  for i in $(seq 1 $runs); do arguments+=(shared.txt "k$i" "x$i"); done
  run_round "${arguments[@]}"
  check_round "one file"
  cmp -s shared.txt texts/shared.after || fail "one file round $round: not every run's patch is in it"

  if [ "$apart_rounds" = 1 ]; then
    cp texts/shared.before shared.txt
    arguments=()
    for i in $(seq 1 $runs); do arguments+=(../shared.txt "k$i" "x$i"); done
    apart=1 run_round "${arguments[@]}"
    check_round "one file from eight directories"
    cmp -s shared.txt texts/shared.after ||
      fail "one file from eight directories round $round: not every run's patch is in it"
  fi

  rm -f data*.txt shared.txt
  left=$(ls -A | grep -v -x -e texts -e times -e 'apart[0-9]*')
  [ -z "$left" ] || fail "round $round left $left"
done

# A run killed while it holds the directory (it is writing "temp.tf_") must
# not stop the next one, which runs to its end on the text it finds.
for i in $(seq 1 16); do cat texts/1.before; done >killed.txt
$runner "$binary" killed.txt old1 new2 >/dev/null 2>&1 &
victim=$!
for _ in $(seq 1 1000); do
  [ -s temp.tf_ ] && break
  kill -0 "$victim" 2>/dev/null || break
  sleep 0.01
done
if [ -s temp.tf_ ] && kill -9 "$victim" 2>/dev/null; then
  wait "$victim" 2>/dev/null
  # Killed in the pass, as nearly always, the file is whole and the next run
  # patches it; killed later, the file may be gone, short or patched, and
  # the next run must still come to its end.
  for i in $(seq 1 16); do cat texts/1.before; done | cmp -s - killed.txt && whole=1 || whole=0
  timeout 120 $runner "$binary" killed.txt old1 new2 >/dev/null 2>&1
  status=$?
  if [ "$whole" = 1 ]; then
    [ "$status" = 0 ] || fail "the run after a killed one exited $status"
    for i in $(seq 1 16); do cat texts/1.after; done | cmp -s - killed.txt ||
      fail "the run after a killed one did not patch the file"
    [ ! -e temp.tf_ ] || fail "temp.tf_ is left after the run that followed a killed one"
  else
    [ "$status" = 0 ] || [ "$status" = 1 ] || fail "the run after one killed in its replacing stage exited $status"
  fi
else
  wait "$victim" 2>/dev/null
  fail "the run to be killed ended before it could be"
fi

echo "$rounds rounds of $runs runs on $((size >> 20)) MiB texts, $(((2 + apart_rounds) * rounds)) rounds in all; $overlaps pairs of runs overlapped"
finish "concurrent runs"
