#!/usr/bin/env bash
# Builds each release artifact a second time, from a copy of the sources in
# another directory and without its tests, and compares it byte for byte
# with the first build:
#  - the Debian packages (every .deb of scripts/package-deb.sh);
#  - the Windows archives QaxDbg-VERSION-win32.zip (package-windows) and
#    QaxDbg-VERSION-win64.zip (package-windows64), each with the archive of
#    its binaries' debug information, QaxDbg-VERSION-ARCH-debug.zip.
# The first build is the one CI made before this step where it is of the
# same sources and time: build/deb when its source stamp names this commit
# and SOURCE_DATE_EPOCH (the tests do not change what is packaged), the
# preset's Windows tree brought up to date and packaged again (CPack only,
# when it is). Without one, the first build is made here too, without tests.
# The second builds land in build/repro/.
#   scripts/test-reproducible.sh             Debian and Windows
#   scripts/test-reproducible.sh deb|windows only those
# SOURCE_DATE_EPOCH, the last commit's time, is the time of everything dated:
# the PE and export-table time stamps (ld, strip), the archive's entries, the
# packages' files (dpkg-buildpackage takes debian/changelog's when it is not
# set). .ci/run exports it for all its steps, so the trees it built before
# this one have it; run without it, this script sets it and builds its own
# first Windows trees.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${QAXDBG_JOBS:-4}
what=("$@")
[ ${#what[@]} -gt 0 ] || what=(deb windows)

reuse=1
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  reuse=0
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi
repro=build/repro
failed=0

# The files of the tree (those git knows, committed or not) copied to $1.
copy_sources() {
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - -cf - | tar -xf - -C "$1"
}

# same FIRST SECOND: compares two files; on a difference says which members
# of the two archives differ.
same() {
  local first=$1 second=$2
  if cmp -s "$first" "$second"; then
    echo "reproducible: $(basename "$first") ($(stat -c %s "$first") bytes)"
    return 0
  fi
  echo "test-reproducible: $first and $second differ" >&2
  local a b
  a=$(mktemp -d) b=$(mktemp -d)
  case "$first" in
    *.deb) dpkg-deb -R "$first" "$a" && dpkg-deb -R "$second" "$b" ;;
    *.zip) unzip -q "$first" -d "$a" && unzip -q "$second" -d "$b" ;;
  esac
  diff -rq "$a" "$b" >&2 || true
  rm -rf "$a" "$b"
  failed=1
}

deb() {
  local first=build/deb
  if [ -f "$first/source" ] && [ -z "$(git status --porcelain)" ] &&
    [ "$(cat "$first/source")" = "$(printf 'commit %s\nSOURCE_DATE_EPOCH=%s' \
      "$(git rev-parse HEAD)" "$SOURCE_DATE_EPOCH")" ] &&
    compgen -G "$first/*.deb" >/dev/null; then
    echo "test-reproducible: first Debian build: $first (this commit)"
  else
    first=$repro/deb-one
    DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" scripts/package-deb.sh "$first"
  fi
  # Another directory, and a path of another length (a build path's length
  # is what once reached the binaries).
  local second=$repro/deb-second-build
  DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" scripts/package-deb.sh "$second"
  local deb
  for deb in "$first"/*.deb; do
    if [ -f "$second/$(basename "$deb")" ]; then
      same "$deb" "$second/$(basename "$deb")"
    else
      echo "test-reproducible: $second has no $(basename "$deb")" >&2
      failed=1
    fi
  done
}

# windows ARCH PRESET: the archive QaxDbg-VERSION-ARCH.zip of the configure
# and package preset PRESET.
windows_archive() {
  local arch=$1 preset=$2 version tree
  version=$(sed -n 's/^project(QaxDbg VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  local zip=QaxDbg-$version-$arch.zip
  tree=build/$preset # the preset's binaryDir
  scripts/install-deps.sh --windows --package
  local first
  if [ "$reuse" = 1 ] && [ -f "$tree/CMakeCache.txt" ]; then
    first=$tree
    echo "test-reproducible: first $arch build: $first, brought up to date"
  else
    first=$repro/$arch-one
    copy_sources "$first"
    (cd "$first" && cmake --preset "$preset" -DQAXDBG_BUILD_TESTS=OFF >/dev/null)
    first=$first/$tree
  fi
  cmake --build "$first" --parallel "$jobs" --target package >/dev/null
  local second=$repro/$arch-second-build
  copy_sources "$second"
  (cd "$second" && cmake --preset "$preset" -DQAXDBG_BUILD_TESTS=OFF >/dev/null)
  cmake --build "$second/$tree" --parallel "$jobs" --target package >/dev/null
  same "$first/package/$zip" "$second/$tree/package/$zip"
  same "$first/package/${zip%.zip}-debug.zip" "$second/$tree/package/${zip%.zip}-debug.zip"
}

has_preset() {
  cmake --list-presets=package 2>/dev/null | grep -q "\"$1\""
}

for part in "${what[@]}"; do
  case "$part" in
    deb) deb ;;
    windows)
      windows_archive win32 windows
      if has_preset windows64; then
        windows_archive win64 windows64
      else
        echo "test-reproducible: no windows64 package preset: no -win64.zip to compare"
      fi
      ;;
    *) echo "test-reproducible: unknown part $part (deb, windows)" >&2; exit 2 ;;
  esac
done

if [ "$failed" != 0 ]; then
  echo "test-reproducible: an artifact differs between two builds" >&2
  exit 1
fi
echo "test-reproducible: every artifact compared is the same from both builds"
