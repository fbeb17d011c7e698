#!/usr/bin/env bash
# Cross-builds QaxDbg.dll for 32-bit Windows (mingw-w64) and runs its whole
# test suite under Wine (installs the cross compiler and Wine first when they
# are missing). The DLL lands in build/windows/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
cmake --workflow --preset test-windows
