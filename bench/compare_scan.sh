#!/usr/bin/env bash
# The rate of `qaxdbg scan` on a large log next to `qaxdbg print`, which
# wrote it, and next to standard tools reading the same log.
#
#   bench/compare_scan.sh [--qaxdbg PATH] [--records N] [--rounds N] [--work DIR]
#                         [--two-cores LIST]
#
#   --qaxdbg PATH  the tool (default build/bench/tools/qaxdbg/qaxdbg, else
#                  build/default/tools/qaxdbg/qaxdbg)
#   --records N    random V_FRAME and V_DEFRSC records in their logs (default
#                  1000000)
#   --rounds N     timed rounds (default 5)
#   --work DIR     where the inputs go (default a temporary directory, removed
#                  at the end)
#   --two-cores LIST  the two cores of the `_2cores` rows (default 0,1)
#
# Four logs: `frames`, the text `qaxdbg print V_FRAME` writes for N random
# records (a "# V_FRAME ..." head line before each, which scan passes over),
# `defrsc`, the same of N V_DEFRSC records (one line each), `mixed`, the
# text of every sample file of examples/ (all 18 types, envelopes of every
# data type), dumps and times repeated to about the frames log's size, and
# `dumps`, `qaxdbg dump` of 48 x N random bytes at 0x10000000 beside a few
# short dumps at other addresses (the threads' chunks begin inside a dump).
# `scan` takes its default jobs (the machine's cores), `scan_j1` one thread;
# Beside the mixed log, `scan_syslog_j1` and `scan_regex_j1` scan it on one
# thread behind a logger's prefix (`--prefix syslog`, and `--prefix
# 'regex:[0-9:]+ [a-z]+: '`), against `scan_j1` of the log itself.
# `scan_2cores` and `scan_j1_2cores` the same on two cores (`taskset -c
# 0,1`, or --two-cores, so that both meet the same other work there). Run
# the script under `taskset -c LIST` to measure on those cores: the default
# jobs are the cores the process may run on. Each round
# runs every command once in turn, output to /dev/null; the table gives
# median times, the log's MiB and blocks per second, and the median of the
# per-round ratios (command time / scan time). Peak resident size comes from
# GNU time. Under each table, what the default jobs gain over one thread
# (scan_j1 / scan, and scan_j1_2cores / scan_2cores: never below 1 on two
# cores); under the frames table, `print --format json` with its default
# jobs against `-j 1` (print_json_j1 / print_json); under the frames and defrsc
# tables, the time of scan on one thread over that of `print -j 1` (one
# thread writing the same records): each the median of the per-round
# ratios. The load average is shown at the start and at the end: other work
# on the machine takes cores from the threads.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

qaxdbg=build/bench/tools/qaxdbg/qaxdbg
[ -x "$qaxdbg" ] || qaxdbg=build/default/tools/qaxdbg/qaxdbg
records=1000000
rounds=5
work=""
two_cores=0,1
while [ $# -gt 0 ]; do
  case "$1" in
    --qaxdbg) qaxdbg=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --two-cores) two_cores=$2; shift 2 ;;
    -h|--help) sed -n '2,42p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare_scan.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
qaxdbg=$(realpath "$qaxdbg")
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

head -c $((records * 32)) /dev/urandom > "$work/frames.bin"
"$qaxdbg" print V_FRAME "$work/frames.bin" > "$work/frames.log"
head -c $((records * 4)) /dev/urandom > "$work/defrsc.bin"
"$qaxdbg" print V_DEFRSC "$work/defrsc.bin" > "$work/defrsc.log"
# One pass over the samples, then copies of it up to the frames log's size.
(
  cd examples
  for t in $("$qaxdbg" types | cut -d' ' -f1); do
    "$qaxdbg" print "$t" "$t.bin"
  done
  "$qaxdbg" dump V_SINF.bin
  "$qaxdbg" time 2024-03-15T09:07:05.042
) > "$work/pass.log"
target=$(stat -c %s "$work/frames.log")
head -c $((records * 48)) /dev/urandom > "$work/dumps.bin"
(
  # A line of the program between two dumps: one that follows a dump's
  # whole last line at another address would break it.
  "$qaxdbg" dump --address 0x10000000 "$work/dumps.bin"
  echo "app: step"
  "$qaxdbg" dump --address 0x2000 examples/V_SINF.bin
  echo "app: step"
  "$qaxdbg" dump examples/V_ERR.bin
  echo "app: step"
  "$qaxdbg" dump --address 0x10000000 --length 100000 "$work/dumps.bin"
) > "$work/dumps.log"
: > "$work/mixed.log"
while [ "$(stat -c %s "$work/mixed.log")" -lt "$target" ]; do
  cat "$work/pass.log" "$work/pass.log" "$work/pass.log" "$work/pass.log" >> "$work/mixed.log"
done

awk '{print "Jan  4 14:00:00 host app[123]: " $0}' "$work/mixed.log" > "$work/mixed-syslog.log"
awk '{print "12:00:00 app: " $0}' "$work/mixed.log" > "$work/mixed-regex.log"

now() { echo "$EPOCHREALTIME"; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

for log in frames defrsc mixed dumps; do
  input="$work/$log.log"
  type=V_FRAME
  [ "$log" = defrsc ] && type=V_DEFRSC
  [ "$log" = dumps ] && type=dump
  bytes=$(stat -c %s "$input")
  blocks=$("$qaxdbg" scan "$input" | wc -l)
  declare -A commands=(
    [scan]="\"$qaxdbg\" scan \"$input\""
    [scan_j1]="\"$qaxdbg\" scan -j 1 \"$input\""
    [scan_2cores]="taskset -c $two_cores \"$qaxdbg\" scan \"$input\""
    [scan_j1_2cores]="taskset -c $two_cores \"$qaxdbg\" scan -j 1 \"$input\""
    [scan_binary]="\"$qaxdbg\" scan \"$input\" --type $type --binary"
    [grep]="grep ' : ' \"$input\" | wc -l"
    [wc]="wc -l \"$input\""
  )
  if [ "$log" = frames ]; then
    commands[print]="\"$qaxdbg\" print V_FRAME \"$work/frames.bin\""
    commands[print_json]="\"$qaxdbg\" print V_FRAME --format json \"$work/frames.bin\""
    commands[print_json_j1]="\"$qaxdbg\" print -j 1 V_FRAME --format json \"$work/frames.bin\""
  fi
  if [ "$log" = mixed ]; then
    commands[scan_syslog_j1]="\"$qaxdbg\" scan -j 1 --prefix syslog \"$work/mixed-syslog.log\""
    commands[scan_regex_j1]="\"$qaxdbg\" scan -j 1 --prefix 'regex:[0-9:]+ [a-z]+: ' \"$work/mixed-regex.log\""
  fi
  if [ "$log" = frames ] || [ "$log" = defrsc ]; then
    commands[print_j1]="\"$qaxdbg\" print -j 1 $type \"$work/$log.bin\""
  fi
  names=$(printf '%s\n' "${!commands[@]}" | sort)
  declare -A times=()
  declare -A ratios=()
  over_print=""
  gains=""
  gains_2cores=""
  json_gains=""
  for name in $names; do eval "${commands[$name]}" > /dev/null || true; done # warm the cache
  for ((r = 0; r < rounds; r++)); do
    declare -A this=()
    for name in $names; do
      start=$(now)
      eval "${commands[$name]}" > /dev/null || true
      this[$name]=$(awk -v a="$start" -v b="$(now)" 'BEGIN {print b - a}')
      times[$name]+="${this[$name]} "
    done
    gains+="$(awk -v a="${this[scan_j1]}" -v b="${this[scan]}" 'BEGIN {print a / b}') "
    gains_2cores+="$(awk -v a="${this[scan_j1_2cores]}" -v b="${this[scan_2cores]}" 'BEGIN {print a / b}') "
    if [ -n "${this[print_json]:-}" ]; then
      json_gains+="$(awk -v a="${this[print_json_j1]}" -v b="${this[print_json]}" 'BEGIN {print a / b}') "
    fi
    if [ -n "${this[print_j1]:-}" ]; then
      over_print+="$(awk -v a="${this[scan_j1]}" -v b="${this[print_j1]}" 'BEGIN {print a / b}') "
    fi
    for name in $names; do
      ratios[$name]+="$(awk -v a="${this[$name]}" -v b="${this[scan]}" 'BEGIN {print a / b}') "
    done
  done
  echo
  echo "Log '$log': $((bytes / 1048576)) MiB, $blocks blocks, $rounds rounds"
  echo
  echo "| Command | Median time | MiB/s of log | Blocks/s | Time / scan's | Peak RSS |"
  echo "|---|---:|---:|---:|---:|---:|"
  for name in $names; do
    t=$(printf '%s\n' ${times[$name]} | median)
    ratio=$(printf '%s\n' ${ratios[$name]} | median)
    rss=$( { /usr/bin/time -f '%M' bash -c "${commands[$name]} > /dev/null" 2>&1 >/dev/null || true; } | tail -1)
    awk -v n="$name" -v t="$t" -v b="$bytes" -v k="$blocks" -v q="$ratio" -v m="$rss" \
      'BEGIN {printf "| %s | %.3f s | %.0f | %.0f | %.2f | %d KiB |\n", n, t, b / 1048576 / t, k / t, q, m}'
  done
  echo
  ratio() { printf '%s\n' "$@" | median | awk '{printf "%.2f", $1}'; }
  echo "scan default jobs ($(nproc)) over one thread: $(ratio $gains)x;" \
    "on two cores (taskset -c $two_cores): $(ratio $gains_2cores)x"
  if [ -n "$json_gains" ]; then
    echo "print --format json default jobs over -j 1: $(ratio $json_gains)x"
  fi
  if [ -n "$over_print" ]; then
    echo
    echo "scan -j 1 / print -j 1: $(printf '%s\n' $over_print | median | awk '{printf "%.2f", $1}')x"
  fi
  unset commands times ratios
done
echo
echo "Machine: $(nproc) cores for the run, load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
