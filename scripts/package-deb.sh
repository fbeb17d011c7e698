#!/usr/bin/env bash
# Builds the Debian packages libqaxdbg1, libqaxdbg-dev and qaxdbg from debian/
# and checks them with lintian: no error, no warning and no pedantic tag but
# those that debian/*.lintian-overrides name, each with its reason.
#   scripts/package-deb.sh              the packages land in build/deb/
#   scripts/package-deb.sh DIR          in DIR (below the tree) instead
#   scripts/package-deb.sh --nocheck [DIR]   without the test suite, and
#                                       without the packages only it uses
# Nocheck is asked by --nocheck, or by nocheck in DEB_BUILD_OPTIONS or in
# DEB_BUILD_PROFILES; the build then gets both: DEB_BUILD_OPTIONS=nocheck,
# which skips the tests, and the nocheck build profile, which drops the
# build-dependencies that debian/control marks <!nocheck> (with the option
# alone dpkg-checkbuilddeps still asks for them; scripts/test-deb-nocheck.sh
# shows it on a package database without them).
# The build runs on a copy of the tree's files (those git knows, committed or
# not) in DIR/src, so that the source tree stays clean and dpkg-buildpackage,
# which puts its results beside the source directory, writes only into DIR.
# DIR/source names what was built ("commit HASH" for a clean tree, and
# SOURCE_DATE_EPOCH), for scripts/test-reproducible.sh, which can then take
# these packages as its first build.
set -euo pipefail
cd "$(dirname "$0")/.."

nocheck=0
out=
for arg in "$@"; do
  case "$arg" in
    --nocheck) nocheck=1 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "package-deb: unknown option $arg" >&2; exit 2 ;;
    *)
      [ -z "$out" ] || { echo "package-deb: one directory only: $out, $arg" >&2; exit 2; }
      out=$arg
      ;;
  esac
done
out=${out:-build/deb}
# has WORD LIST: WORD is a word of LIST (separated by spaces or commas).
has() { [[ " ${2//,/ } " == *" $1 "* ]]; }
if has nocheck "${DEB_BUILD_OPTIONS:-}" || has nocheck "${DEB_BUILD_PROFILES:-}"; then
  nocheck=1
fi
if [ "$nocheck" = 1 ]; then
  has nocheck "${DEB_BUILD_OPTIONS:-}" || DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
  has nocheck "${DEB_BUILD_PROFILES:-}" || DEB_BUILD_PROFILES="nocheck${DEB_BUILD_PROFILES:+ $DEB_BUILD_PROFILES}"
  export DEB_BUILD_OPTIONS DEB_BUILD_PROFILES
fi

scripts/install-deps.sh --package

rm -rf "$out"
mkdir -p "$out/src"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - -cf - | tar -xf - -C "$out/src"
{
  if [ -z "$(git status --porcelain)" ]; then
    echo "commit $(git rev-parse HEAD)"
  else
    echo "uncommitted changes"
  fi
  echo "SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-}"
} >"$out/source"

# At most four jobs, as every build here.
export DEB_BUILD_OPTIONS="parallel=${QAXDBG_JOBS:-4}${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
echo "package-deb: DEB_BUILD_OPTIONS=\"$DEB_BUILD_OPTIONS\" DEB_BUILD_PROFILES=\"${DEB_BUILD_PROFILES:-}\""
(cd "$out/src" && dpkg-buildpackage -us -uc -b)

# No packaged ELF file may carry an RPATH or RUNPATH.
unpacked=$out/unpacked
for deb in "$out"/*.deb; do
  dpkg-deb -x "$deb" "$unpacked"
done
while IFS= read -r -d '' file; do
  if file -b "$file" | grep -q '^ELF' && readelf -d "$file" 2>/dev/null | grep -Eq '\((RPATH|RUNPATH)\)'; then
    echo "package-deb: ${file#"$unpacked"} has an RPATH or RUNPATH" >&2
    exit 1
  fi
done < <(find "$unpacked" -type f -print0)
rm -rf "$unpacked"

changes=$(ls "$out"/*.changes)
echo "lintian $changes"
lintian --pedantic --fail-on error,warning,pedantic --info --display-info --tag-display-limit 0 "$changes"
ls "$out"/*.deb
