#!/usr/bin/env bash
# Times hex dump programs on the same random input and prints a Markdown table.
#
#   bench/compare_dumps.sh [--build DIR] [--sizes "64"] [--rounds 5] [--work DIR]
#
#   --build DIR   the benchmark build tree (default build/bench, from
#                 `cmake --workflow --preset bench`)
#   --sizes LIST  input sizes in MiB, separated by spaces or commas (default 64)
#   --rounds N    timed rounds per size (default 5)
#   --work DIR    where the random inputs go (default a temporary directory,
#                 removed at the end); inputs of the right size are reused
#
# For each size the script writes one random file, runs every dumper once on
# it to warm the page cache, then N rounds in which every dumper runs once in
# turn, its output going to /dev/null. The table gives each dumper's median
# wall time and throughput and, for every reference program, the median over
# the rounds of (reference time / dumper time): how many times faster the
# dumper is than that reference in the same round.
#
# To add a dumper, add a `dumper` line below; to compare against another
# program, add a `reference` line too. A command is a bash command line in
# which "$input" is the input file.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C # a decimal point in $EPOCHREALTIME and awk

build=build/bench
sizes="64"
rounds=5
work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --sizes) sizes="${2//,/ }"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "compare_dumps: unknown argument $1" >&2; exit 2 ;;
  esac
done

# ---- The dumpers: NAME, then the command line ----
names=()
commands=()
references=()
dumper() {
  names+=("$1")
  commands+=("$2")
}
reference() {
  references+=("$1")
}

dumper "fDumpData (bench/dump_file)" "\"$build/bench/dump_file\" \"\$input\""
dumper "xxd" "xxd \"\$input\""
dumper "hexdump -C" "hexdump -C \"\$input\""
dumper "od -A x -t x1z" "od -A x -t x1z \"\$input\""
reference "xxd"
reference "hexdump -C"
reference "od -A x -t x1z"

if [ ! -x "$build/bench/dump_file" ]; then
  echo "compare_dumps: $build/bench/dump_file is missing; build it first:" >&2
  echo "  cmake --workflow --preset bench" >&2
  exit 1
fi
for i in "${!names[@]}"; do
  program="${commands[$i]%% *}"
  program="${program//\"/}"
  if ! command -v "$program" > /dev/null 2>&1 && [ ! -x "$program" ]; then
    echo "compare_dumps: ${names[$i]}: $program not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare_dumps.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
results="$work/results.tsv" # size, round, dumper index, seconds
: > "$results"

# Runs dumper $1 on $input with its output thrown away; prints the seconds.
measure() {
  local start end
  start=$EPOCHREALTIME
  eval "${commands[$1]}" > /dev/null
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

for size in $sizes; do
  input="$work/random-${size}MiB.bin"
  bytes=$((size * 1024 * 1024))
  if [ ! -f "$input" ] || [ "$(stat -c %s "$input")" != "$bytes" ]; then
    head -c "$bytes" /dev/urandom > "$input"
  fi
  for i in "${!names[@]}"; do
    measure "$i" > /dev/null # warm-up
  done
  for round in $(seq 1 "$rounds"); do
    for i in "${!names[@]}"; do
      printf '%s\t%s\t%s\t%s\n' "$size" "$round" "$i" "$(measure "$i")" >> "$results"
    done
    echo "compare_dumps: $size MiB, round $round of $rounds done" >&2
  done
done

# ---- The table ----
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
echo "Random input, $rounds rounds, $(date -u +%Y-%m-%d), $(nproc) cores${cpu:+ ($cpu)}."
echo
header="| Input | Dumper | Median time | Throughput |"
rule="|---|---|---:|---:|"
for r in "${references[@]}"; do
  header+=" vs \`$r\` |"
  rule+="---:|"
done
echo "$header"
echo "$rule"

reference_indexes=()
for r in "${references[@]}"; do
  for i in "${!names[@]}"; do
    if [ "${names[$i]}" = "$r" ]; then
      reference_indexes+=("$i")
    fi
  done
done

for size in $sizes; do
  for i in "${!names[@]}"; do
    awk -F'\t' -v size="$size" -v dumper="$i" -v name="${names[$i]}" \
        -v refs="${reference_indexes[*]}" '
      function median(values, n,    i, j, t) {
        for (i = 2; i <= n; i++) {
          t = values[i]
          for (j = i - 1; j >= 1 && values[j] > t; j--) values[j + 1] = values[j]
          values[j + 1] = t
        }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
      }
      $1 == size { time[$2, $3] = $4; if ($2 > last) last = $2 }
      END {
        for (r = 1; r <= last; r++) own[r] = time[r, dumper]
        t = median(own, last)
        line = sprintf("| %s MiB | %s | %.3f s | %.0f MiB/s |", size, name, t, size / t)
        count = split(refs, ref, " ")
        for (k = 1; k <= count; k++) {
          for (r = 1; r <= last; r++) ratio[r] = time[r, ref[k]] / time[r, dumper]
          line = line sprintf(" %.2f× |", median(ratio, last))
        }
        print line
      }' "$results"
  done
done
