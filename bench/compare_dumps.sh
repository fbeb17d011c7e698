#!/usr/bin/env bash
# Benchmarks of the library and the qaxdbg tool against bare formatted output
# and standard dump programs, and how the tool's cost grows with its input.
# Prints Markdown tables and writes them to bench/results.md.
#
#   bench/compare_dumps.sh [--quick] [--build DIR] [--sizes "64"] [--rounds 5]
#                          [--growth "1 16 256"] [--records N] [--work DIR]
#                          [--results FILE]
#
#   --quick         a short run (under a minute): 2 rounds, a 16 MiB dump
#                   input, growth at 1, 4 and 16 MiB, 100000 records, short
#                   benchmarks; writes no results file unless --results is given
#   --build DIR     the benchmark build tree (default build/bench, from
#                   `cmake --workflow --preset bench`)
#   --sizes LIST    dump input sizes in MiB, separated by spaces or commas
#                   (default 64)
#   --rounds N      timed rounds of every command (default 5)
#   --growth LIST   input sizes in MiB for the growth table (default 1 16 256)
#   --records N     V_FRAME records in the print input (default 1000000)
#   --work DIR      where the random inputs go (default a temporary directory,
#                   removed at the end); inputs of the right size are reused
#   --results FILE  where the tables go (default bench/results.md; - for none)
#
# One run, about six minutes with the defaults, measures in turn:
#
# 1. Record printers: the print/, baseline/ and overhead/ benchmarks of
#    qaxdbg_bench (bench/records_bench.cpp), 3 repetitions each: every
#    printer's records and field lines per second into /dev/null, and the
#    median ratio of its time to that of the same fprintf calls made
#    directly; then fDumpData's bytes per second (bench/dump_bench.cpp).
#
# 2. Dumps: for each size the script writes one random file, runs every
#    dumper once on it to warm the page cache, then N rounds in which every
#    dumper runs once in turn, its output going to /dev/null. The table gives
#    each dumper's median wall time and throughput and, for every reference
#    program, the median over the rounds of (reference time / dumper time):
#    how many times faster the dumper is than that reference in the same
#    round. To add a dumper, add a `dumper` line below; to compare against
#    another program, add a `reference` line too. A command is a bash command
#    line in which "$input" is the input file.
#
# 3. Print: `qaxdbg print V_FRAME` on a file of random V_FRAME records, N
#    rounds: median time, records and output lines per second.
#
# 4. Growth: `qaxdbg dump` and `qaxdbg print V_FRAME` on random inputs of
#    each growth size, N rounds, each run under `/usr/bin/time -v`: median
#    time, throughput and peak resident size (the largest of the rounds).
#    Time should grow with the input and peak memory stay flat. With gnuplot,
#    or python3 and matplotlib, installed, it also draws results.png beside
#    the results file.
#
# Last come the targets, measured and met or missed.
set -euo pipefail
cd "$(dirname "$0")/.."
arguments="$*"
export LC_ALL=C # a decimal point in $EPOCHREALTIME and awk

build=build/bench
sizes="64"
rounds=5
growth="1 16 256"
records=1000000
work=""
results=bench/results.md
results_given=0
quick=0
bench_args=(--benchmark_min_time=0.1 --benchmark_repetitions=3)
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1; shift ;;
    --build) build="$2"; shift 2 ;;
    --sizes) sizes="${2//,/ }"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --growth) growth="${2//,/ }"; shift 2 ;;
    --records) records="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --results) results="$2"; results_given=1; shift 2 ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "compare_dumps: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ "$quick" = 1 ]; then
  sizes="16"
  rounds=2
  growth="1 4 16"
  records=100000
  bench_args=(--benchmark_min_time=0.02 --benchmark_repetitions=1)
  [ "$results_given" = 1 ] || results=-
fi

bench="$build/bench/qaxdbg_bench"
tool="$build/tools/qaxdbg/qaxdbg"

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

dumper "qaxdbg dump" "\"$tool\" dump \"\$input\""
dumper "fDumpData (bench/dump_file)" "\"$build/bench/dump_file\" \"\$input\""
dumper "xxd" "xxd \"\$input\""
dumper "hexdump -C" "hexdump -C \"\$input\""
dumper "od -A x -t x1z" "od -A x -t x1z \"\$input\""
reference "xxd"
reference "hexdump -C"
reference "od -A x -t x1z"

# The commands of the print and growth tables.
print_command="\"$tool\" print V_FRAME \"\$input\""
growth_names=("qaxdbg dump" "qaxdbg print V_FRAME")
growth_commands=("${commands[0]}" "$print_command")

for program in "$bench" "$tool" "$build/bench/dump_file"; do
  if [ ! -x "$program" ]; then
    echo "compare_dumps: $program is missing; build it first:" >&2
    echo "  cmake --workflow --preset bench" >&2
    exit 1
  fi
done
for i in "${!names[@]}"; do
  program="${commands[$i]%% *}"
  program="${program//\"/}"
  if ! command -v "$program" > /dev/null 2>&1 && [ ! -x "$program" ]; then
    echo "compare_dumps: ${names[$i]}: $program not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
for program in /usr/bin/time python3; do
  if ! command -v "$program" > /dev/null 2>&1; then
    echo "compare_dumps: $program not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare_dumps.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
report="$work/report.md" # every table, as printed
: > "$report"
# Prints its input and keeps it for the results file.
table() {
  tee -a "$report"
}

# The median of awk array values[1..n] (sorts it in place).
awk_median='
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++) {
      t = values[i]
      for (j = i - 1; j >= 1 && values[j] > t; j--) values[j + 1] = values[j]
      values[j + 1] = t
    }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }'

# Runs command line $1 on $input with its output thrown away; prints the seconds.
run_timed() {
  local start end
  start=$EPOCHREALTIME
  eval "$1" > /dev/null
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}


# Runs command line $1 on $input under /usr/bin/time -v; prints the seconds,
# a tab and the peak resident size in KiB.
run_peak() {
  local seconds
  seconds=$(run_timed "/usr/bin/time -v -o \"\$work/time.txt\" $1")
  printf '%s\t%s\n' "$seconds" \
    "$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
}

# For each size in $1: a random input of that size, every command of the
# array named $3 run once on it to warm the page cache, then $rounds rounds
# in which every command runs once in turn under timer $2 (run_timed or
# run_peak); appends "size, round, command index, what the timer printed"
# lines to $4. $5 names the measurement in progress messages.
time_rounds() {
  local size round i
  local -n list=$3
  for size in $1; do
    input=$(random_input "$size")
    for i in "${!list[@]}"; do
      run_timed "${list[$i]}" > /dev/null
    done
    for round in $(seq 1 "$rounds"); do
      for i in "${!list[@]}"; do
        printf '%s\t%s\t%s\t%s\n' "$size" "$round" "$i" "$("$2" "${list[$i]}")" >> "$4"
      done
      echo "compare_dumps: $5, $size MiB, round $round of $rounds done" >&2
    done
  done
}

# Makes $work/random-NMiB.bin of N MiB of random bytes, unless it is there.
random_input() {
  local file="$work/random-${1}MiB.bin" bytes=$(($1 * 1024 * 1024))
  if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" != "$bytes" ]; then
    head -c "$bytes" /dev/urandom > "$file"
  fi
  echo "$file"
}

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || true)
today=$(date -u +%Y-%m-%d)
cores=$(nproc)
commit=$(git rev-parse --short HEAD 2>/dev/null || true)

# ---- 1. Record printers ----
echo "compare_dumps: record printer and fDumpData benchmarks" >&2
"$bench" --benchmark_list_tests=true --benchmark_filter='^print/' > "$work/printers.txt"
if ! "$bench" --benchmark_filter='^(print|baseline|overhead)/|^BM_DumpData/' \
  "${bench_args[@]}" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json > /dev/null 2> "$work/bench.err"; then
  cat "$work/bench.err" >&2
  exit 1
fi
python3 - "$work/bench.json" "$work/printers.txt" "$work/printers.tsv" << 'EOF' | table
import json
import sys

bench, order, summary = sys.argv[1:4]
runs = {}
for run in json.load(open(bench))["benchmarks"]:
    name = run["run_name"]
    if run.get("error_occurred"):
        runs[name] = run
    elif run.get("run_type") == "aggregate":
        if run.get("aggregate_name") == "median":
            runs[name] = run
    else:
        runs.setdefault(name, run)  # one repetition: no aggregates


def scale(value, unit=""):
    for factor, prefix in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if value >= factor:
            return f"{value / factor:.2f} {prefix}{unit}"
    return f"{value:.0f} {unit}".rstrip()


def nanoseconds(run):
    factor = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["cpu_time"] * factor


print("## Record printers")
print()
print("Each exported printer into `/dev/null` through a real `FILE*`, against a")
print("baseline that makes the same `fprintf` calls with the same formats and values")
print("directly (CPU time per record, median of the repetitions). The ratio is the")
print("median of paired runs, printer and baseline timed alternately on the same")
print("records (`overhead/TYPE`).")
print()
print("| Record | Lines | Records/s | Lines/s | Printer | Baseline | Printer ÷ baseline |")
print("|---|---:|---:|---:|---:|---:|---:|")
worst = (0.0, "")
for line in open(order):
    kind = line.strip().split("/", 1)[1]
    printer, baseline, overhead = (runs.get(f"{p}/{kind}") for p in ("print", "baseline", "overhead"))
    failed = [r for r in (printer, baseline, overhead) if r is None or r.get("error_occurred")]
    if failed:
        why = failed[0].get("error_message", "failed") if failed[0] else "not run"
        print(f"| {kind} | | | | | | {why} |")
        worst = (999.0, kind)  # a failed benchmark misses the target
        continue
    ratio = overhead["ratio"]
    worst = max(worst, (ratio, kind))
    print(f"| {kind} | {printer['lines'] / printer['records']:.0f} | {scale(printer['records'])} "
          f"| {scale(printer['lines'])} | {nanoseconds(printer):.0f} ns "
          f"| {nanoseconds(baseline):.0f} ns | {ratio:.3f} |")
print()
print("| fDumpData range | Bytes/s |")
print("|---|---:|")
dumps = {int(n.split("/")[1]): r for n, r in runs.items() if n.startswith("BM_DumpData/")}
for size, run in sorted(dumps.items()):
    if not run.get("error_occurred"):
        label = f"{size >> 20} MiB" if size >= 1 << 20 else f"{size >> 10} KiB" if size >= 1024 else f"{size} B"
        print(f"| {label} | {scale(run['bytes_per_second'], 'B')}/s |")
print()
with open(summary, "w") as out:
    out.write(f"{worst[0]:.3f}\t{worst[1]}\n")
EOF

# ---- 2. Dumps ----
results_tsv="$work/results.tsv" # size, round, dumper index, seconds
: > "$results_tsv"
time_rounds "$sizes" run_timed commands "$results_tsv" dumps

reference_indexes=()
for r in "${references[@]}"; do
  for i in "${!names[@]}"; do
    if [ "${names[$i]}" = "$r" ]; then
      reference_indexes+=("$i")
    fi
  done
done

{
  echo "## Hex dump against standard tools"
  echo
  echo "Random input, $rounds rounds, output to \`/dev/null\`."
  echo
  header="| Input | Dumper | Median time | Throughput |"
  rule="|---|---|---:|---:|"
  for r in "${references[@]}"; do
    header+=" vs \`$r\` |"
    rule+="---:|"
  done
  echo "$header"
  echo "$rule"
  for size in $sizes; do
    for i in "${!names[@]}"; do
      awk -F'\t' -v size="$size" -v dumper="$i" -v name="${names[$i]}" \
          -v refs="${reference_indexes[*]}" "$awk_median"'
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
        }' "$results_tsv"
    done
  done
  echo
} | table

# The median ratio of reference $2's time to dumper $1's at the largest size.
dump_ratio() {
  local largest
  largest=$(tr -s ' ' '\n' <<< "$sizes" | sort -n | tail -1)
  awk -F'\t' -v size="$largest" -v dumper="$1" -v ref="$2" "$awk_median"'
    $1 == size { time[$2, $3] = $4; if ($2 > last) last = $2 }
    END {
      for (r = 1; r <= last; r++) ratio[r] = time[r, ref] / time[r, dumper]
      printf "%.2f\n", median(ratio, last)
    }' "$results_tsv"
}

# ---- 3. Print ----
input="$work/frames.bin"
head -c $((records * 32)) /dev/urandom > "$input"
read -r print_lines print_bytes < <(eval "$print_command" | wc -lc) # also the warm-up
print_tsv="$work/print.tsv" # round, seconds
: > "$print_tsv"
for round in $(seq 1 "$rounds"); do
  printf '%s\t%s\n' "$round" "$(run_timed "$print_command")" >> "$print_tsv"
done
echo "compare_dumps: print, $rounds rounds done" >&2
{
  echo "## qaxdbg print"
  echo
  echo "\`qaxdbg print V_FRAME\` on $records random records, $rounds rounds, output to"
  echo "\`/dev/null\` (each record is a header line and its 15 field lines)."
  echo
  echo "| Input | Records | Median time | Records/s | Lines/s | Output |"
  echo "|---|---:|---:|---:|---:|---:|"
  awk -F'\t' -v records="$records" -v lines="$print_lines" -v bytes="$print_bytes" \
      "$awk_median"'
    { t[++n] = $2 }
    END {
      m = median(t, n)
      printf "| %.1f MB | %d | %.3f s | %.0f k | %.2f M | %.0f MiB |\n", records * 32 / 1e6,
             records, m, records / m / 1e3, lines / m / 1e6, bytes / 1048576
    }' "$print_tsv"
  echo
} | table

# ---- 4. Growth ----
growth_tsv="$work/growth.tsv" # size, round, command index, seconds, peak KiB
: > "$growth_tsv"
time_rounds "$growth" run_peak growth_commands "$growth_tsv" growth

# Median time and peak resident size of command $1 at $2 MiB: "seconds kib".
growth_point() {
  awk -F'\t' -v size="$2" -v command="$1" "$awk_median"'
    $1 == size && $3 == command { t[++n] = $4; if ($5 > peak) peak = $5 }
    END { printf "%.6f %d\n", median(t, n), peak }' "$growth_tsv"
}

mapfile -t growth_sizes < <(tr -s ' ' '\n' <<< "$growth" | grep . | sort -n)
smallest=${growth_sizes[0]}
largest=${growth_sizes[${#growth_sizes[@]} - 1]}
peak_growth=() # KiB from the smallest input to the largest, per command
{
  echo "## Growth with input"
  echo
  echo "Random input, $rounds rounds, output to \`/dev/null\`; peak resident size from"
  echo "\`/usr/bin/time -v\`, the largest of the rounds."
  echo
  echo "| Command | Input | Median time | Throughput | Time × (input ×) | Peak RSS |"
  echo "|---|---:|---:|---:|---:|---:|"
  for i in "${!growth_commands[@]}"; do
    previous=""
    for size in "${growth_sizes[@]}"; do
      read -r seconds peak < <(growth_point "$i" "$size")
      if [ -n "$previous" ]; then
        read -r previous_size previous_seconds <<< "$previous"
        step=$(awk -v a="$previous_seconds" -v b="$seconds" -v s="$previous_size" -v z="$size" \
          'BEGIN { printf "%.1f (%g)", b / a, z / s }')
      else
        step="—"
      fi
      awk -v name="${growth_names[$i]}" -v size="$size" -v t="$seconds" -v peak="$peak" \
          -v step="$step" 'BEGIN {
        printf "| %s | %s MiB | %.3f s | %.0f MiB/s | %s | %d KiB |\n", name, size, t, size / t,
               step, peak
      }'
      previous="$size $seconds"
    done
  done
  echo
  echo "Time × is the growth of the median time from the size above, beside the"
  echo "growth of the input."
  echo
} | table
# Time from the second largest input to the largest (the smallest is mostly
# start-up), against the growth of the input; peak size from the smallest.
below=${growth_sizes[0]}
if [ ${#growth_sizes[@]} -gt 2 ]; then
  below=${growth_sizes[${#growth_sizes[@]} - 2]}
fi
time_growth=() # "time ratio" per command
for i in "${!growth_commands[@]}"; do
  read -r _ small_peak < <(growth_point "$i" "$smallest")
  read -r _ large_peak < <(growth_point "$i" "$largest")
  peak_growth+=($((large_peak - small_peak)))
  read -r below_seconds _ < <(growth_point "$i" "$below")
  read -r large_seconds _ < <(growth_point "$i" "$largest")
  time_growth+=("$(awk -v a="$below_seconds" -v b="$large_seconds" 'BEGIN { printf "%.2f", b / a }')")
done

# A small plot of the growth table, with whichever plotter is installed.
plot=""
if [ "$results" != - ]; then
  plot="${results%.md}.png"
  for size in "${growth_sizes[@]}"; do
    read -r dump_seconds _ < <(growth_point 0 "$size")
    read -r print_seconds _ < <(growth_point 1 "$size")
    echo "$size $dump_seconds $print_seconds"
  done > "$work/growth.dat"
  if command -v gnuplot > /dev/null 2>&1; then
    gnuplot << EOF
set terminal png size 640,400
set output '$plot'
set logscale xy
set xlabel 'input (MiB)'
set ylabel 'median time (s)'
set key left top
plot '$work/growth.dat' using 1:2 with linespoints title 'qaxdbg dump', \
     '' using 1:3 with linespoints title 'qaxdbg print V_FRAME'
EOF
  elif python3 -c 'import matplotlib' > /dev/null 2>&1; then
    python3 - "$work/growth.dat" "$plot" << 'EOF'
import sys
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

rows = [[float(v) for v in line.split()] for line in open(sys.argv[1])]
fig, ax = plt.subplots(figsize=(6.4, 4))
ax.loglog([r[0] for r in rows], [r[1] for r in rows], "o-", label="qaxdbg dump")
ax.loglog([r[0] for r in rows], [r[2] for r in rows], "s-", label="qaxdbg print V_FRAME")
ax.set_xlabel("input (MiB)")
ax.set_ylabel("median time (s)")
ax.legend()
fig.savefig(sys.argv[2], dpi=100, bbox_inches="tight")
EOF
  else
    plot=""
    echo "compare_dumps: neither gnuplot nor python3 matplotlib is installed; no plot" >&2
  fi
fi

# ---- Targets ----
read -r worst_ratio worst_type < "$work/printers.tsv"
xxd_index=""
for i in "${!names[@]}"; do
  case "${names[$i]}" in
    xxd) xxd_index=$i ;;
    "hexdump -C") hexdump_index=$i ;;
    "od -A x -t x1z") od_index=$i ;;
  esac
done
vs_xxd=$(dump_ratio 0 "$xxd_index")
vs_hexdump=$(dump_ratio 0 "$hexdump_index")
vs_od=$(dump_ratio 0 "$od_index")
# "met" or "missed": whether the awk condition $1 holds.
met() { awk "BEGIN { print (($1) ? \"met\" : \"missed\") }"; }
{
  echo "## Targets"
  echo
  echo "| Target | Measured | |"
  echo "|---|---|---|"
  echo "| Record printers within 1.15× of their bare writes | worst ${worst_ratio}× (${worst_type}) | $(met "$worst_ratio <= 1.15") |"
  echo "| \`qaxdbg dump\` at least 3× faster than \`xxd\` | ${vs_xxd}× | $(met "$vs_xxd >= 3") |"
  echo "| \`qaxdbg dump\` far ahead of \`hexdump -C\` and \`od\` | ${vs_hexdump}× and ${vs_od}× | $(met "$vs_hexdump >= 3 && $vs_od >= 3") |"
  input_growth=$(awk -v a="$below" -v b="$largest" 'BEGIN { printf "%g", b / a }')
  for i in "${!growth_commands[@]}"; do
    echo "| \`${growth_names[$i]}\` time linear in the input, $below to $largest MiB (within 25 %) | ×${time_growth[$i]} for ×$input_growth | $(met "${time_growth[$i]} >= 0.75 * $input_growth && ${time_growth[$i]} <= 1.25 * $input_growth") |"
  done
  for i in "${!growth_commands[@]}"; do
    change=$(printf '%+d KiB' "${peak_growth[$i]}")
    echo "| \`${growth_names[$i]}\` peak RSS the same at $smallest and $largest MiB (within 1 MiB) | $change | $(met "${peak_growth[$i]} <= 1024 && ${peak_growth[$i]} >= -1024") |"
  done
  echo
} | table

if [ "$results" != - ]; then
  {
    echo "# Benchmark results"
    echo
    echo "Measured $today on $cores cores${cpu:+ ($cpu)}, load average $load at the start,"
    echo "by \`bench/compare_dumps.sh${arguments:+ $arguments}\`${commit:+ at commit $commit}."
    echo
    cat "$report"
    if [ -n "$plot" ]; then
      echo "![Median time against input size](${plot##*/})"
      echo
    fi
  } > "$results"
  echo "compare_dumps: wrote $results${plot:+ and $plot}" >&2
fi
