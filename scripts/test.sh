#!/usr/bin/env bash
# Builds QaxDbg and runs its tests (installs what is missing first). The
# suite gets a temporary directory of its own (TMPDIR) and must leave it
# empty: a test that leaves a file behind fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qaxdbg-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch cmake --workflow --preset test
if [ -n "$(ls -A "$scratch")" ]; then
  echo "test: the suite left files in its temporary directory:" >&2
  ls -A "$scratch" >&2
  exit 1
fi
