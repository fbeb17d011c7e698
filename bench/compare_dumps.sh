#!/usr/bin/env bash
# Benchmarks of the library and the qaxdbg tool against bare formatted output
# and standard dump programs, and how the tool's cost grows with its input.
# Prints Markdown tables and writes them to bench/results.md.
#
#   bench/compare_dumps.sh [--quick] [--build DIR] [--sizes "64"] [--rounds 5]
#                          [--growth "1 16 256"] [--records "1000000 10000000"]
#                          [--work DIR] [--results FILE]
#
#   --quick         a short run (about a minute): 2 rounds, a 16 MiB dump
#                   input, growth at 1, 4 and 16 MiB, 100000 records, short
#                   benchmarks; writes no results file unless --results is given
#   --build DIR     the benchmark build tree (default build/bench, from
#                   `cmake --workflow --preset bench`)
#   --sizes LIST    dump input sizes in MiB, separated by spaces or commas
#                   (default 64)
#   --rounds N      timed rounds of every command (default 5)
#   --growth LIST   input sizes in MiB for the growth table (default 1 16 256)
#   --records LIST  V_FRAME record counts of the print inputs (default 1000000
#                   10000000)
#   --work DIR      where the random inputs go (default a temporary directory,
#                   removed at the end); inputs of the right size are reused
#   --results FILE  where the tables go (default bench/results.md; - for none)
#
# One run, about fifteen minutes with the defaults, measures in turn:
#
# 1. Record printers: the print/, baseline/ and overhead/ benchmarks of
#    qaxdbg_bench (bench/records_bench.cpp), 3 repetitions each: every
#    printer's records and field lines per second into /dev/null, and the
#    median ratio of its time to that of the same fprintf calls made
#    directly; then fDumpData's bytes per second (bench/dump_bench.cpp).
#
# 2. Dumps: for each size the script writes one random file, runs every
#    dumper once on it to warm the page cache, then N rounds in which every
#    dumper runs once in turn, its output going to /dev/null; then the same
#    with the output going to a file (written, not synced). The tables give
#    each dumper's median wall time and throughput and, for every reference
#    program, the median over the rounds of (reference time / dumper time):
#    how many times faster the dumper is than that reference in the same
#    round. To add a dumper, add a `dumper` line below; to compare against
#    another program, add a `reference` line too. A command is a bash command
#    line in which "$input" is the input file.
#
# 3. Print: `qaxdbg print V_FRAME`, text and JSON, with one job and with the
#    default (the machine's cores), on files of random V_FRAME records, N
#    rounds, output to /dev/null: median time, records per second, and the
#    median ratio to one job; at the smallest count also bench/json_document,
#    the JSON lines built as the tool built them before (a nlohmann-json
#    document per record).
#
# 4. Growth: `qaxdbg dump` and `qaxdbg print V_FRAME` (default jobs) on
#    random inputs of each growth size, N rounds, each run under
#    `/usr/bin/time -v`: median time, throughput and peak resident size (the
#    largest of the rounds). Time should grow with the input and peak memory
#    stay bounded. With gnuplot installed it also draws results.png beside
#    the results file: the dump throughputs and the growth.
#
# 5. Skip: `qaxdbg dump -s 0x140000000` of a sparse 5 GiB file, N rounds:
#    the median time of a skip that seeks rather than reads.
#
# Last come the targets, measured and met or missed. Time may grow more
# slowly than the input where start-up still counts at the smaller size. The machine's load
# average is recorded at the start and at the end: other work running at the
# same time lowers every figure, the threaded ones most.
set -euo pipefail
cd "$(dirname "$0")/.."
arguments="$*"
export LC_ALL=C # a decimal point in $EPOCHREALTIME and awk

build=build/bench
sizes="64"
rounds=5
growth="1 16 256"
records="1000000 10000000"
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
    --records) records="${2//,/ }"; shift 2 ;;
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
  records="100000"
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
dumper "hexyl" "hexyl --color=never \"\$input\""
reference "xxd"
reference "hexdump -C"
reference "od -A x -t x1z"
reference "hexyl"

# The commands of the print table: NAME, jobs, command line.
print_names=("qaxdbg print V_FRAME" "qaxdbg print V_FRAME" "qaxdbg print V_FRAME --format json"
             "qaxdbg print V_FRAME --format json" "json_document (a document per record)")
print_jobs=(1 default 1 default 1)
print_commands=("\"$tool\" print V_FRAME \"\$input\" -j 1" "\"$tool\" print V_FRAME \"\$input\""
                "\"$tool\" print V_FRAME --format json \"\$input\" -j 1"
                "\"$tool\" print V_FRAME --format json \"\$input\""
                "\"$build/bench/json_document\" V_FRAME \"\$input\"")
# The commands of the growth table.
print_command="${print_commands[1]}"
growth_names=("qaxdbg dump" "qaxdbg print V_FRAME")
growth_commands=("${commands[0]}" "$print_command")

for program in "$bench" "$tool" "$build/bench/dump_file" "$build/bench/json_document"; do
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

# As run_timed, the output going to a file.
run_timed_file() {
  local start end
  start=$EPOCHREALTIME
  eval "$1" > "$work/output.txt"
  end=$EPOCHREALTIME
  rm -f "$work/output.txt"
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
null_tsv="$work/dumps-null.tsv" # size, round, dumper index, seconds
file_tsv="$work/dumps-file.tsv"
: > "$null_tsv"
: > "$file_tsv"
time_rounds "$sizes" run_timed commands "$null_tsv" "dumps to /dev/null"
time_rounds "$sizes" run_timed_file commands "$file_tsv" "dumps to a file"

reference_indexes=()
for r in "${references[@]}"; do
  for i in "${!names[@]}"; do
    if [ "${names[$i]}" = "$r" ]; then
      reference_indexes+=("$i")
    fi
  done
done

# The table of the dump times in $1, output to $2.
dump_table() {
  echo "Random input, $rounds rounds, output to $2."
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
        }' "$1"
    done
  done
  echo
}
{
  echo "## Hex dump against standard tools"
  echo
  dump_table "$null_tsv" "\`/dev/null\`"
  dump_table "$file_tsv" "a file (written, not synced)"
} | table

# The median ratio of reference $2's time to dumper $1's at the largest size
# in the times of $3.
dump_ratio() {
  local largest
  largest=$(tr -s ' ' '\n' <<< "$sizes" | sort -n | tail -1)
  awk -F'\t' -v size="$largest" -v dumper="$1" -v ref="$2" "$awk_median"'
    $1 == size { time[$2, $3] = $4; if ($2 > last) last = $2 }
    END {
      for (r = 1; r <= last; r++) ratio[r] = time[r, ref] / time[r, dumper]
      printf "%.2f\n", median(ratio, last)
    }' "$3"
}

# ---- 3. Print ----
print_tsv="$work/print.tsv" # records, round, command index, seconds
: > "$print_tsv"
mapfile -t record_counts < <(tr -s ' ' '\n' <<< "$records" | grep . | sort -n)
for count in "${record_counts[@]}"; do
  input="$work/frames-$count.bin"
  if [ ! -f "$input" ] || [ "$(stat -c %s "$input")" != $((count * 32)) ]; then
    head -c $((count * 32)) /dev/urandom > "$input"
  fi
  # The document writer at the smallest count only: it is the slowest by far.
  last_command=$((${#print_commands[@]} - 1))
  [ "$count" = "${record_counts[0]}" ] || last_command=$((last_command - 1))
  for i in $(seq 0 "$last_command"); do
    run_timed "${print_commands[$i]}" > /dev/null # warm-up
  done
  for round in $(seq 1 "$rounds"); do
    for i in $(seq 0 "$last_command"); do
      printf '%s\t%s\t%s\t%s\n' "$count" "$round" "$i" "$(run_timed "${print_commands[$i]}")" \
        >> "$print_tsv"
    done
    echo "compare_dumps: print, $count records, round $round of $rounds done" >&2
  done
done
# The median over the rounds of (time of command $2 / time of command $3) at
# $1 records.
print_ratio() {
  awk -F'\t' -v count="$1" -v a="$2" -v b="$3" "$awk_median"'
    $1 == count { time[$2, $3] = $4; if ($2 > last) last = $2 }
    END {
      for (r = 1; r <= last; r++) ratio[r] = time[r, a] / time[r, b]
      printf "%.2f\n", median(ratio, last)
    }' "$print_tsv"
}
{
  echo "## qaxdbg print"
  echo
  echo "\`qaxdbg print V_FRAME\` on random records, $rounds rounds, output to \`/dev/null\`"
  echo "(each record is a header line and its 15 field lines, or one JSON line);"
  echo "default jobs: the $cores cores. × one job: the median over the rounds of the"
  echo "one-job time of the same format over this command's time."
  echo
  echo "| Records | Command | Jobs | Median time | Records/s | × one job |"
  echo "|---:|---|---|---:|---:|---:|"
  for count in "${record_counts[@]}"; do
    for i in "${!print_commands[@]}"; do
      awk -F'\t' -v count="$count" -v command="$i" "$awk_median"'
        $1 == count && $3 == command { t[++n] = $4 }
        END { if (n) printf "%.6f\n", median(t, n) }' "$print_tsv" | while read -r seconds; do
        one=$((i / 2 * 2))
        speedup="—"
        if [ "${print_jobs[$i]}" != 1 ]; then
          speedup="$(print_ratio "$count" "$one" "$i")×"
        fi
        awk -v count="$count" -v name="${print_names[$i]}" -v jobs="${print_jobs[$i]}" \
            -v t="$seconds" -v speedup="$speedup" 'BEGIN {
          printf "| %d | %s | %s | %.3f s | %.0f k | %s |\n", count, name, jobs, t,
                 count / t / 1e3, speedup
        }'
      done
    done
  done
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

# The plot: the dumpers' throughput at the largest dump size, into /dev/null
# and into a file, beside the growth table (gnuplot, from install-deps.sh).
plot=""
if [ "$results" != - ]; then
  plot="${results%.md}.png"
  for size in "${growth_sizes[@]}"; do
    read -r dump_seconds _ < <(growth_point 0 "$size")
    read -r print_seconds _ < <(growth_point 1 "$size")
    echo "$size $dump_seconds $print_seconds"
  done > "$work/growth.dat"
  dump_size=$(tr -s ' ' '\n' <<< "$sizes" | sort -n | tail -1)
  for i in "${!names[@]}"; do
    for tsv in "$null_tsv" "$file_tsv"; do
      awk -F'\t' -v size="$dump_size" -v dumper="$i" "$awk_median"'
        $1 == size && $3 == dumper { t[++n] = $4 }
        END { printf "%.1f ", size / median(t, n) }' "$tsv"
    done
    echo "\"${names[$i]% (*}\""
  done > "$work/dumps.dat"
  if command -v gnuplot > /dev/null 2>&1; then
    gnuplot << EOF
set terminal png noenhanced size 1100,420
set output '$plot'
set multiplot layout 1,2
set title 'Hex dump of $dump_size MiB of random bytes'
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set logscale y
set yrange [1:*]
set ylabel 'MiB/s (log scale)'
set xtics rotate by -30 scale 0
set key top right
plot '$work/dumps.dat' using 1:xtic(3) title 'into /dev/null', '' using 2 title 'into a file'
unset logscale
set style data linespoints
set xtics norotate
set title 'Growth with input'
set logscale xy
set yrange [*:*]
set xlabel 'input (MiB)'
set ylabel 'median time (s)'
set key top left
plot '$work/growth.dat' using 1:2 with linespoints title 'qaxdbg dump', \
     '' using 1:3 with linespoints title 'qaxdbg print V_FRAME (default jobs)'
unset multiplot
EOF
  else
    plot=""
    echo "compare_dumps: gnuplot is not installed (scripts/install-deps.sh installs it); no plot" >&2
  fi
fi

# ---- 5. Skip ----
# A skip to the end of a sparse 5 GiB file: a seek, not a read of 5 GiB.
sparse="$work/sparse-5GiB.bin"
truncate -s 5G "$sparse"
skip_command="\"$tool\" dump -s 0x140000000 \"$sparse\""
skip_times=()
run_timed "$skip_command" > /dev/null # warm-up
for round in $(seq 1 "$rounds"); do
  skip_times+=("$(run_timed "$skip_command")")
done
rm -f "$sparse"
skip_seconds=$(printf '%s\n' "${skip_times[@]}" | awk "$awk_median"'
  { t[++n] = $1 } END { printf "%.4f\n", median(t, n) }')
{
  echo "## Skip"
  echo
  echo "\`qaxdbg dump -s 0x140000000\` of a sparse 5 GiB file (the skip reaches its end),"
  echo "$rounds rounds: median $skip_seconds s."
  echo
} | table

# ---- Targets ----
read -r worst_ratio worst_type < "$work/printers.tsv"
for i in "${!names[@]}"; do
  case "${names[$i]}" in
    "fDumpData (bench/dump_file)") library_index=$i ;;
    xxd) xxd_index=$i ;;
    "hexdump -C") hexdump_index=$i ;;
    "od -A x -t x1z") od_index=$i ;;
    hexyl) hexyl_index=$i ;;
  esac
done
vs_xxd=$(dump_ratio 0 "$xxd_index" "$null_tsv")
vs_xxd_file=$(dump_ratio 0 "$xxd_index" "$file_tsv")
library_vs_xxd=$(dump_ratio "$library_index" "$xxd_index" "$null_tsv")
vs_hexdump=$(dump_ratio 0 "$hexdump_index" "$null_tsv")
vs_od=$(dump_ratio 0 "$od_index" "$null_tsv")
vs_hexyl=$(dump_ratio 0 "$hexyl_index" "$null_tsv")
largest_count=${record_counts[${#record_counts[@]} - 1]}
text_speedup=$(print_ratio "$largest_count" 0 1)
json_speedup=$(print_ratio "$largest_count" 2 3)
json_vs_document=$(print_ratio "${record_counts[0]}" 4 2)
print_peak=0
for size in "${growth_sizes[@]}"; do
  read -r _ peak < <(growth_point 1 "$size")
  [ "$peak" -le "$print_peak" ] || print_peak=$peak
done
# The bound the tool states: under 2 MiB per job, beside what one thread takes.
peak_bound=$((4096 + 2048 * cores))
# "met" or "missed": whether the awk condition $1 holds.
met() { awk "BEGIN { print (($1) ? \"met\" : \"missed\") }"; }
{
  echo "## Targets"
  echo
  echo "| Target | Measured | |"
  echo "|---|---|---|"
  echo "| Record printers within 1.15× of their bare writes | worst ${worst_ratio}× (${worst_type}) | $(met "$worst_ratio <= 1.15") |"
  echo "| \`qaxdbg dump\` at least 6× faster than \`xxd\` into \`/dev/null\` | ${vs_xxd}× | $(met "$vs_xxd >= 6") |"
  echo "| \`qaxdbg dump\` at least 4× faster than \`xxd\` into a file | ${vs_xxd_file}× | $(met "$vs_xxd_file >= 4") |"
  echo "| \`fDumpData\` at least 4× faster than \`xxd\` into \`/dev/null\` | ${library_vs_xxd}× | $(met "$library_vs_xxd >= 4") |"
  echo "| \`qaxdbg dump\` far ahead of \`hexdump -C\`, \`od\` and \`hexyl\` | ${vs_hexdump}×, ${vs_od}× and ${vs_hexyl}× | $(met "$vs_hexdump >= 3 && $vs_od >= 3 && $vs_hexyl >= 3") |"
  echo "| \`qaxdbg print\` with the default jobs at least 0.55 × $cores cores × one job, $largest_count records | ${text_speedup}× | $(met "$text_speedup >= 0.55 * $cores") |"
  echo "| \`qaxdbg print --format json\` with the default jobs at least 0.4 × $cores cores × one job, $largest_count records | ${json_speedup}× | $(met "$json_speedup >= 0.4 * $cores") |"
  echo "| \`qaxdbg print --format json\` on one job at least 4× the document per record, ${record_counts[0]} records | ${json_vs_document}× | $(met "$json_vs_document >= 4") |"
  echo "| \`qaxdbg dump -s 0x140000000\` of a sparse 5 GiB file well under 0.2 s (a seek) | $skip_seconds s | $(met "$skip_seconds < 0.1") |"
  input_growth=$(awk -v a="$below" -v b="$largest" 'BEGIN { printf "%g", b / a }')
  for i in "${!growth_commands[@]}"; do
    echo "| \`${growth_names[$i]}\` time at most linear in the input, $below to $largest MiB (within 25 %) | ×${time_growth[$i]} for ×$input_growth | $(met "${time_growth[$i]} <= 1.25 * $input_growth") |"
  done
  change=$(printf '%+d KiB' "${peak_growth[0]}")
  echo "| \`${growth_names[0]}\` peak RSS the same at $smallest and $largest MiB (within 1 MiB) | $change | $(met "${peak_growth[0]} <= 1024 && ${peak_growth[0]} >= -1024") |"
  echo "| \`${growth_names[1]}\` peak RSS at most 4 MiB + 2 MiB per job ($peak_bound KiB) at every size | $print_peak KiB | $(met "$print_peak <= $peak_bound") |"
  echo
} | table
end_load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || true)

if [ "$results" != - ]; then
  {
    echo "# Benchmark results"
    echo
    echo "Measured $today on $cores cores${cpu:+ ($cpu)}, load average $load at the start"
    echo "and $end_load at the end (the machine is shared: other work lowers every"
    echo "figure, the threaded ones most), by"
    echo "\`bench/compare_dumps.sh${arguments:+ $arguments}\`${commit:+ at commit $commit}."
    echo
    cat "$report"
    if [ -n "$plot" ]; then
      echo "![Dump throughput and growth with input](${plot##*/})"
      echo
    fi
  } > "$results"
  echo "compare_dumps: wrote $results${plot:+ and $plot}" >&2
fi
