#!/usr/bin/env bash
# Builds the Debian packages libqaxdbg1, libqaxdbg-dev and qaxdbg from debian/
# and checks them with lintian: no error, no warning and no pedantic tag but
# those that debian/*.lintian-overrides name, each with its reason.
#   scripts/package-deb.sh              the packages land in build/deb/
#   scripts/package-deb.sh DIR          in DIR (below the tree) instead
#   DEB_BUILD_OPTIONS=nocheck scripts/package-deb.sh   without the test suite
# The build runs on a copy of the tree's files (those git knows, committed or
# not) in DIR/src, so that the source tree stays clean and dpkg-buildpackage,
# which puts its results beside the source directory, writes only into DIR.
# DIR/source names what was built ("commit HASH" for a clean tree, and
# SOURCE_DATE_EPOCH), for scripts/test-reproducible.sh, which can then take
# these packages as its first build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --package

out=${1:-build/deb}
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
