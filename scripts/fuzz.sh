#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, build/fuzz) and runs each for
# a bounded time, starting from its committed seed corpus.
#   FUZZ_SECONDS   seconds per target (default 30)
#   scripts/fuzz.sh [TARGET...]   only these targets (default: all of
#                                 fuzz/targets.cmake)
# Fails when a target crashes, leaks, hangs or breaks one of its checks; the
# input that did it is left in build/fuzz/findings/TARGET/. Inputs that reach
# new code are kept in build/fuzz/corpus/TARGET/ for the next local run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
seconds=${FUZZ_SECONDS:-30}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  read -r -a targets < <(sed -n 's/^set(QAXDBG_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/targets.cmake)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

summary=()
status=0
for target in "${targets[@]}"; do
  program=build/fuzz/fuzz/fuzz_$target
  work=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  log=build/fuzz/fuzz_$target.log
  mkdir -p "$work" "$findings"
  echo "fuzz: $target for ${seconds}s"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" \
       "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    tail -n 40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  entries=$(find "$work" -type f | wc -l)
  summary+=("$(printf '%-10s %-6s %12s runs  cov %6s  ft %6s  corpus %5s' \
    "$target" "$result" "${runs:-?}" "${cov:-?}" "${features:-?}" "$entries")")
done

echo "fuzz: ${seconds}s per target"
printf '  %s\n' "${summary[@]}"
exit "$status"
