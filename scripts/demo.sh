#!/usr/bin/env bash
# Builds QaxDbg and runs the main job (installs what is missing first).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset demo
