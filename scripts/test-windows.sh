#!/usr/bin/env bash
# Cross-builds QaxDbg.dll for Windows (mingw-w64) and runs its whole test
# suite under Wine, for 32-bit (the windows preset, build/windows/bin/) and
# 64-bit Windows (windows64, build/windows64/bin/); installs the cross
# compilers and Wine first when they are missing.
#   scripts/test-windows.sh [windows|windows64]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
[ $# -gt 0 ] || set -- windows windows64
for preset in "$@"; do
  case "$preset" in
    windows|windows64) cmake --workflow --preset "test-$preset" ;;
    *) echo "test-windows: unknown preset $preset (windows or windows64)" >&2; exit 2 ;;
  esac
done
