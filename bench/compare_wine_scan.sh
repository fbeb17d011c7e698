#!/usr/bin/env bash
# qaxdbg.exe scan under Wine: a large log at the default jobs against -j 1.
#
#   bench/compare_wine_scan.sh [--qaxdbg PATH] [--log FILE] [--rounds N] [--cores LIST]
#
#   --qaxdbg PATH  the Windows tool (default build/windows64/bin/qaxdbg.exe)
#   --log FILE     the log (default: qaxdbg print V_FRAME of 2,000,000 random
#                  records, about 1.1 GiB, made by the Linux tool in a
#                  temporary directory)
#   --rounds N     timed rounds (default 5)
#   --cores LIST   the cores both runs are pinned to (taskset -c; default 2-14)
#
# Each round runs `scan LOG` (its default jobs: the cores of LIST) and `scan
# LOG -j 1` once in turn through tests/support/wine-run.sh, output to
# /dev/null; the table gives the median wall times, which include Wine's
# start (a run of `qaxdbg.exe types` is timed alike and shown), and the
# median of the per-round ratios (-j 1 / default). The load average is shown
# at the start and at the end: other work on the machine takes cores from
# the threads.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C QAXDBG_WINE_STREAM=1

qaxdbg=build/windows64/bin/qaxdbg.exe
log=""
rounds=5
cores=2-14
while [ $# -gt 0 ]; do
  case "$1" in
    --qaxdbg) qaxdbg=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare_wine_scan.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
run=tests/support/wine-run.sh
if [ -z "$log" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  head -c $((2000000 * 32)) /dev/urandom > "$work/frames.bin"
  build/default/tools/qaxdbg/qaxdbg print V_FRAME "$work/frames.bin" > "$work/frames.log"
  log=$work/frames.log
fi
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "log: $(( $(stat -c %s "$log") >> 20 )) MiB; cores $cores; $qaxdbg"

seconds() { # the wall time of a command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
declare -a start default one ratio
for ((r = 0; r < rounds; r++)); do
  start+=("$(seconds taskset -c "$cores" "$run" "$qaxdbg" types)")
  d=$(seconds taskset -c "$cores" "$run" "$qaxdbg" scan "$log")
  o=$(seconds taskset -c "$cores" "$run" "$qaxdbg" scan "$log" -j 1)
  default+=("$d"); one+=("$o"); ratio+=("$(echo "$o / $d" | bc -l)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
printf '| run | median s |\n|---|---|\n'
printf '| wine start (types) | %.2f |\n' "$(median "${start[@]}")"
printf '| scan (default jobs) | %.2f |\n' "$(median "${default[@]}")"
printf '| scan -j 1 | %.2f |\n' "$(median "${one[@]}")"
printf 'scan -j 1 / scan: %.2fx (median of %d rounds)\n' "$(median "${ratio[@]}")" "$rounds"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
