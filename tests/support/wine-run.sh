#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh PROGRAM.exe [ARGS...]
#
# The cross build's test runner (CMAKE_CROSSCOMPILING_EMULATOR). Every run gets
# a throw-away WINEPREFIX of its own, so runs share no registry and no files
# and may go in parallel; the run's wineserver is stopped and the prefix
# removed afterwards. The program's exit status is the script's.
#
# Making a prefix from nothing takes Wine several seconds and half a gigabyte,
# so it is done once per Wine version and architecture: that untouched prefix
# is kept as a template under $QAXDBG_WINE_CACHE (default
# ${TMPDIR:-/tmp}/qaxdbg-wine-UID) and each run's prefix is a copy of it: the
# program files (DLLs, drivers, code-page tables, nearly all of its size)
# hard-linked, every other file (the registry hives, .ini files, which Wine
# rewrites in place) copied.
#
# QAXDBG_WINE_IMPORT=FILE.reg imports FILE.reg into the run's prefix with
# `regedit /s` before the program starts (a path relative to the current
# directory, or absolute).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
  exit 2
fi

wine=${WINE:-wine}
wineserver=${WINESERVER:-wineserver}
if ! command -v "$wine" >/dev/null || ! command -v "$wineserver" >/dev/null; then
  echo "wine-run: Wine is not installed (scripts/install-deps.sh --windows)" >&2
  exit 2
fi
export WINEDEBUG=-all
# No .NET or HTML engine installer prompts, no desktop menu entries, and no
# host for Wine's kernel drivers (winedevice.exe: mount manager, network
# proxy), which no program here needs: in win64 prefixes it crashed now and
# then under load (in ntoskrnl's IoCreateDevice), and its "wine: Unhandled
# page fault" landed in the program's standard error, which it inherits.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedevice.exe=d"
unset DISPLAY WAYLAND_DISPLAY

cache=${QAXDBG_WINE_CACHE:-${TMPDIR:-/tmp}/qaxdbg-wine-$(id -u)}
mkdir -p -m 700 "$cache"
if [ ! -O "$cache" ]; then
  echo "wine-run: $cache belongs to another user" >&2
  exit 2
fi

version=$("$wine" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' '_')
template=$cache/template-$version

# Each architecture has a prefix template of its own, made with WINEARCH. A
# 64-bit program (PE32+) needs a win64 prefix (Wine's 64-bit loader, wine64).
# A 32-bit one runs in that prefix too, through WoW64 and the 64-bit
# wineserver, but on a two-core CI machine such runs now and then did not
# start at all (the loader fell back to start.exe, whose CreateProcess failed
# with "Internal error", written to the program's standard output). So 32-bit
# programs get a win32 prefix and the 32-bit wineserver where one is
# installed, as before wine64 was: no WoW64 in their runs.
arch_of_program() {
  local pe magic
  [ -f "$1" ] || return 0
  pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$pe" ] || return 0
  magic=$(od -An -tx2 -j$((pe + 24)) -N2 "$1" 2>/dev/null | tr -d ' ')
  case "$magic" in
    020b) echo win64 ;;
    010b) echo win32 ;;
  esac
}
arch=$(arch_of_program "$1")
arch=${arch:-win32}
if [ "$arch" = win32 ] && [ -z "${WINESERVER:-}" ]; then
  for server in /usr/lib/wine/wineserver32 /usr/lib/i386-linux-gnu/wine/wineserver32; do
    if [ -x "$server" ]; then
      export WINESERVER=$server
      wineserver=$server
      break
    fi
  done
fi
template=$template-$arch
# Files that no program run here writes to.
shared_files='.*\.\(dll\|exe\|sys\|drv\|vxd\|ocx\|ax\|com\|cpl\|acm\|nls\|tlb\|ds\|mod\|msstyles\)'

if [ ! -f "$template/.complete" ]; then
  exec 9>"$cache/template.lock"
  flock 9
  if [ ! -f "$template/.complete" ]; then
    # What a template's maker that was killed left; none is at work now.
    rm -rf "$cache"/fresh.*
    fresh=$(mktemp -d "$cache/fresh.XXXXXX")
    if ! env WINEPREFIX="$fresh" WINEARCH="$arch" "$wine" wineboot --init >"$fresh.log" 2>&1; then
      echo "wine-run: making a Wine prefix failed:" >&2
      cat "$fresh.log" >&2
      rm -rf "$fresh" "$fresh.log"
      exit 2
    fi
    rm -f "$fresh.log"
    WINEPREFIX=$fresh "$wineserver" --wait
    (cd "$fresh" && find . -type f ! -iregex "$shared_files" -print0) >"$fresh/.copied"
    touch "$fresh/.complete"
    rm -rf "$template"
    mv "$fresh" "$template"
  fi
  exec 9>&-
fi

# Each run's prefix, standard-output copy and lock live in runs/ under the
# names run.XXXXXX, run.XXXXXX.out and run.XXXXXX.lock. The run holds its lock
# (so do Wine's processes, which inherit it) for as long as it lives; a run
# that was killed before it could clean up is removed by a later run once
# nothing holds its lock. A prefix's own time stamps say nothing of its age:
# `cp -a` gives it the template's.
runs=$cache/runs
mkdir -p "$runs"
# A lock made in the last minute may not be held yet; others' sweeps remove
# locks while this one looks.
find "$runs" -maxdepth 1 -name 'run.*.lock' -mmin +1 -print0 2>/dev/null |
  while IFS= read -r -d '' stale; do
    if flock -n "$stale" true 2>/dev/null; then
      rm -rf "${stale%.lock}" "${stale%.lock}.out"
      rm -f "$stale"
    fi
  done || true
lock=$(mktemp "$runs/run.XXXXXX.lock")
exec 8>"$lock"
flock 8
prefix=${lock%.lock}
out=$prefix.out
mkdir "$prefix"
cleanup() {
  local server_dir
  server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
  WINEPREFIX=$prefix "$wineserver" --kill >/dev/null 2>&1 || true
  # The server's empty socket directory, named after the prefix.
  rm -rf "${TMPDIR:-/tmp}"/wine-*/"$server_dir" "/tmp/.wine-$(id -u)/$server_dir" 2>/dev/null || true
  rm -rf "$prefix" "$out"
  rm -f "$lock"
}
trap cleanup EXIT
if cp -al "$template/." "$prefix/" 2>/dev/null; then
  (cd "$template" && xargs -0 -r cp -p --parents --remove-destination -t "$prefix" <.copied)
else
  cp -a "$template/." "$prefix/"
fi
# The template was made by this very Wine, so the prefix needs no update; but
# under load wineboot now and then took a run's prefix for out of date and
# reinstalled it (rundll32 setupapi,InstallHinfSection), which made the
# program wait minutes for it and left processes behind. "disable" is Wine's
# own marker for a prefix that is never to be updated. The run's own file,
# not a link into the template.
rm -f "$prefix/.update-timestamp"
echo disable >"$prefix/.update-timestamp"

if [ -n "${QAXDBG_WINE_IMPORT:-}" ]; then
  import=$QAXDBG_WINE_IMPORT
  case "$import" in /*) import="Z:${import//\//\\}" ;; esac
  if ! WINEPREFIX=$prefix "$wine" regedit /s "$import"; then
    echo "wine-run: regedit /s $QAXDBG_WINE_IMPORT failed" >&2
    exit 2
  fi
fi

# Now and then, on a loaded machine, Wine does not start the program at all:
# its loader falls back to start.exe, whose CreateProcess fails with "Internal
# error", written to standard output, and the run's status is 1. Such a run
# is started once more. To see that message standard output goes through
# tee (and a copy in the run's directory), unless it is a terminal or
# QAXDBG_WINE_STREAM is set: the cli tests, which watch the program's own
# pipe close and page on a console, set it and start again themselves.
unstarted() {
  [ "$(stat -c %s "$1")" -lt 1024 ] && grep -q 'ShellExecuteEx failed' "$1"
}
if [ -t 1 ] || [ -n "${QAXDBG_WINE_STREAM:-}" ]; then
  status=0
  WINEPREFIX=$prefix "$wine" "$@" || status=$?
  exit "$status"
fi
for attempt in 1 2; do
  set +e
  WINEPREFIX=$prefix "$wine" "$@" | tee "$out"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -eq 0 ] || [ "$attempt" -eq 2 ] || ! unstarted "$out"; then
    break
  fi
  echo "wine-run: Wine did not start $1; starting it again" >&2
  WINEPREFIX=$prefix "$wineserver" --kill >/dev/null 2>&1 || true
done
exit "$status"
