#!/usr/bin/env bash
# Builds QaxDbg twice more and runs the whole test suite under each:
# AddressSanitizer with UndefinedBehaviorSanitizer (build/asan), then
# ThreadSanitizer (build/tsan). Any report fails the run. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset test-asan
cmake --workflow --preset test-tsan
