#!/usr/bin/env bash
# Checks the tree against the committed .clang-format and .clang-tidy.
#   scripts/lint.sh [BUILD_DIR]   (a configured build with compile_commands.json;
#                                  default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
clang-format --dry-run --Werror "${sources[@]}"
echo "lint: clang-format clean (${#sources[@]} files)"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: no $build/compile_commands.json; configure a build first" >&2
  exit 1
fi
# Only files the build compiles for this platform (Windows-only sources are not in it).
mapfile -t units < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, sys
root = os.getcwd()
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if not path.startswith(("build", "..")) and path not in seen:
        seen.add(path)
        print(path)
PY
)
log=$(mktemp)
status=0
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 \
  || status=$?
grep -v -E '^[0-9]+ warnings? generated|^Suppressed|^Use -header-filter' "$log" || true
rm -f "$log"
if [ "$status" != 0 ]; then
  echo "lint: clang-tidy found problems" >&2
  exit 1
fi
echo "lint: clang-tidy clean (${#units[@]} files)"
