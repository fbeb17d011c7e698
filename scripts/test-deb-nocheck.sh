#!/usr/bin/env bash
# The Debian packages without their tests, on a machine that lacks the
# packages only the tests use (those that debian/control marks <!nocheck>).
# DEB_BUILD_OPTIONS=nocheck skips the tests; only the nocheck build profile
# drops those build-dependencies; scripts/package-deb.sh sets both when
# nocheck is asked. Checked against a copy of this machine's dpkg database
# from which the test-only packages (and any package that provides one of
# them) were taken out:
#  - dpkg-checkbuilddeps with the profile (DEB_BUILD_PROFILES=nocheck, or
#    its option -P nocheck) is satisfied; without it, DEB_BUILD_OPTIONS=nocheck
#    or not, it refuses and names every test-only package; against the real
#    database it is satisfied either way;
#  - scripts/package-deb.sh asked for nocheck (DEB_BUILD_OPTIONS=nocheck,
#    DEB_BUILD_PROFILES=nocheck or --nocheck) passes the build-dependency
#    check of dpkg-buildpackage against that copy (dpkg-checkbuilddeps runs
#    through a wrapper that points it there), and without nocheck it does
#    not. The build stops right after that check.
#   scripts/test-deb-nocheck.sh          the checks, in seconds
#   scripts/test-deb-nocheck.sh --build  then package-deb.sh --nocheck goes on
#                                        and builds the packages into
#                                        build/deb-nocheck/ (lintian too); its
#                                        .buildinfo must name none of them
#                                        among what the build depended on
set -euo pipefail
cd "$(dirname "$0")/.."

build=0
for arg in "$@"; do
  case "$arg" in
    --build) build=1 ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    *) echo "test-deb-nocheck: unknown option $arg" >&2; exit 2 ;;
  esac
done

# The real database must hold every build-dependency: the checks below then
# tell what the copy lacks, not what this machine lacks.
scripts/install-deps.sh --package

failed=0
fail() { echo "test-deb-nocheck: FAIL: $*" >&2; failed=1; }

# The test-only build-dependencies: the <!nocheck> entries of Build-Depends.
mapfile -t test_only < <(
  awk '/^[^ \t]/ { field = ($0 ~ /^Build-Depends:/); sub(/^Build-Depends:/, "") }
       field' debian/control | tr ',' '\n' | awk '/<!nocheck>/ { print $1 }')
if [ ${#test_only[@]} -eq 0 ]; then
  echo "test-deb-nocheck: debian/control marks no build-dependency <!nocheck>" >&2
  exit 1
fi
echo "test-deb-nocheck: test-only build-dependencies: ${test_only[*]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/qaxdbg-nocheck.XXXXXX")
out=build/deb-nocheck
trap 'rm -rf "$work"' EXIT

# The copy of the database: the status file without the stanzas of those
# packages and of the packages that provide one of them (pkgconf provides
# pkg-config), and the list of foreign architectures.
db=$work/dpkg
mkdir -p "$db"
[ ! -f /var/lib/dpkg/arch ] || cp /var/lib/dpkg/arch "$db/arch"
awk -v names="${test_only[*]}" '
  BEGIN { RS = ""; ORS = "\n\n"; n = split(names, list, " "); for (i = 1; i <= n; i++) gone[list[i]] = 1 }
  {
    keep = 1
    lines = split($0, line, "\n")
    for (i = 1; i <= lines; i++) {
      if (line[i] ~ /^Package: /) {
        if (substr(line[i], 10) in gone) keep = 0
      } else if (line[i] ~ /^Provides: /) {
        k = split(substr(line[i], 11), provided, ",")
        for (j = 1; j <= k; j++) {
          name = provided[j]
          sub(/^[ \t]+/, "", name); sub(/[ \t(].*$/, "", name); sub(/:.*$/, "", name)
          if (name in gone) keep = 0
        }
      }
    }
    if (keep) print
  }' /var/lib/dpkg/status >"$db/status"
# installed ADMINDIR PACKAGE: PACKAGE is installed in the database ADMINDIR.
installed() { dpkg-query --admindir="$1" -W -f='${Status}' "$2" 2>/dev/null | grep -q 'install ok installed'; }
for p in "${test_only[@]}"; do
  installed "$db" "$p" && fail "the copy of the database still has $p installed"
  installed /var/lib/dpkg "$p" || fail "this machine has no $p (scripts/install-deps.sh installs it)"
done
echo "test-deb-nocheck: a dpkg database without them: $(grep -c '^Package: ' "$db/status") of $(grep -c '^Package: ' /var/lib/dpkg/status) packages"

# Each case: what it is, the database (copy or real), the environment and
# arguments of dpkg-checkbuilddeps, and what it must answer (satisfied, or
# refused naming every test-only package).
cases=(
  "the nocheck profile|copy|DEB_BUILD_PROFILES=nocheck||satisfied"
  "the nocheck profile by -P|copy||-P nocheck|satisfied"
  "the profile and the option|copy|DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=nocheck||satisfied"
  "DEB_BUILD_OPTIONS=nocheck alone|copy|DEB_BUILD_OPTIONS=nocheck||refused"
  "without nocheck|copy|||refused"
  "DEB_BUILD_OPTIONS=nocheck alone, this machine|real|DEB_BUILD_OPTIONS=nocheck||satisfied"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what where assignments args expect <<<"$entry"
  admindir=()
  [ "$where" = real ] || admindir=(--admindir="$db")
  read -r -a env_args <<<"$assignments"
  read -r -a extra <<<"$args"
  status=0
  message=$(env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES "${env_args[@]}" \
    dpkg-checkbuilddeps "${admindir[@]}" "${extra[@]}" debian/control 2>&1) || status=$?
  case "$expect" in
    satisfied)
      if [ "$status" = 0 ] && [ -z "$message" ]; then
        echo "test-deb-nocheck: $what: satisfied"
      else
        fail "$what: dpkg-checkbuilddeps exit $status, expected 0: $message"
      fi
      ;;
    refused)
      unmet=$(sed -n 's/.*Unmet build dependencies: //p' <<<"$message")
      missing=()
      for p in "${test_only[@]}"; do
        [[ " $unmet " == *" $p "* ]] || missing+=("$p")
      done
      if [ "$status" = 1 ] && [ -n "$unmet" ] && [ ${#missing[@]} -eq 0 ]; then
        echo "test-deb-nocheck: $what: refused, unmet: $unmet"
      else
        fail "$what: dpkg-checkbuilddeps exit $status, expected 1 naming ${test_only[*]}: $message"
      fi
      ;;
  esac
done

# scripts/package-deb.sh as it runs, its dpkg-buildpackage checking the build
# dependencies against the copy: a dpkg-checkbuilddeps first on PATH that
# runs the real one there, notes its exit status and the profile and options
# it saw, and then stops the build (exit 100) unless it is to go on.
real=$(command -v dpkg-checkbuilddeps)
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-checkbuilddeps" <<EOF
#!/bin/sh
status=0
'$real' --admindir='$db' "\$@" || status=\$?
printf '%s|%s|%s\n' "\$status" "\${DEB_BUILD_PROFILES:-}" "\${DEB_BUILD_OPTIONS:-}" >>'$work/checked'
[ "\${QAXDBG_NOCHECK_GO_ON:-0}" = 1 ] || exit 100
exit \$status
EOF
chmod +x "$work/bin/dpkg-checkbuilddeps"

# package ENV_ASSIGNMENTS ARGS...: package-deb.sh into $out through the
# wrapper; its output in $work/log; sets checked to the wrapper's note.
package() {
  local assignments=$1
  shift
  local env_args
  read -r -a env_args <<<"$assignments"
  rm -f "$work/checked"
  package_status=0
  env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES PATH="$work/bin:$PATH" "${env_args[@]}" \
    scripts/package-deb.sh "$@" "$out" >"$work/log" 2>&1 || package_status=$?
  checked=$(cat "$work/checked" 2>/dev/null || true)
}
has() { [[ " $2 " == *" $1 "* ]]; }

# Each case: what it is, the environment, the script's option, whether the
# check must pass.
runs=(
  "DEB_BUILD_OPTIONS=nocheck|DEB_BUILD_OPTIONS=nocheck||0"
  "--nocheck||--nocheck|0"
  "DEB_BUILD_PROFILES=nocheck|DEB_BUILD_PROFILES=nocheck||0"
  "without nocheck|||1"
)
for entry in "${runs[@]}"; do
  IFS='|' read -r what assignments option expect <<<"$entry"
  read -r -a options_given <<<"$option"
  package "$assignments" "${options_given[@]}"
  IFS='|' read -r status profiles options <<<"$checked"
  if [ -z "$checked" ]; then
    fail "package-deb.sh $what: dpkg-buildpackage did not check the build dependencies (exit $package_status):"
    cat "$work/log" >&2
  elif [ "$expect" = 0 ] && { [ "$status" != 0 ] || ! has nocheck "$profiles" || ! has nocheck "$options"; }; then
    fail "package-deb.sh $what: the check gave $status with DEB_BUILD_PROFILES=\"$profiles\" DEB_BUILD_OPTIONS=\"$options\""
    cat "$work/log" >&2
  elif [ "$expect" = 1 ] && { [ "$status" = 0 ] || has nocheck "$profiles"; }; then
    fail "package-deb.sh $what: the check gave $status with DEB_BUILD_PROFILES=\"$profiles\", expected a refusal"
    cat "$work/log" >&2
  else
    echo "test-deb-nocheck: package-deb.sh $what: the check gave $status (DEB_BUILD_PROFILES=\"$profiles\", DEB_BUILD_OPTIONS=\"$options\")"
  fi
done
rm -rf "$out"

if [ "$build" = 1 ] && [ "$failed" = 0 ]; then
  # The whole build, its build-dependencies checked against the copy.
  package QAXDBG_NOCHECK_GO_ON=1 --nocheck
  if [ "$package_status" != 0 ]; then
    fail "package-deb.sh --nocheck against the copy: exit $package_status:"
    cat "$work/log" >&2
  elif ! grep -q '^ DEB_BUILD_PROFILES="nocheck"$' "$out"/*.buildinfo; then
    fail "$out/*.buildinfo does not record DEB_BUILD_PROFILES=\"nocheck\""
  else
    # What the build depended on, as dpkg-genbuildinfo resolved it: none of them.
    depended=$(sed -n '/^Installed-Build-Depends:/,/^[^ ]/p' "$out"/*.buildinfo | sed '1d')
    for p in "${test_only[@]}"; do
      if grep -Eq "^ $p(:[a-z0-9]+)? \(" <<<"$depended"; then
        fail "$out/*.buildinfo names $p among the Installed-Build-Depends"
      fi
    done
    debs=("$out"/*.deb)
    echo "test-deb-nocheck: package-deb.sh --nocheck built ${#debs[@]} .deb files against the copy, lintian clean"
  fi
fi

if [ "$failed" != 0 ]; then
  echo "test-deb-nocheck: a check failed" >&2
  exit 1
fi
echo "test-deb-nocheck: the nocheck profile drops the test-only build-dependencies, and package-deb.sh sets it"
