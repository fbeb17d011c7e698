#!/usr/bin/env bash
# Installs the Debian packages of build/deb/ (scripts/package-deb.sh) for
# real, checks them from /usr with debian/tests/installed (the packages'
# autopkgtest: the consumer project built against /usr, /usr/bin/qaxdbg and
# the manual pages) and purges them again, also when a check fails.
# Needs root (apt-get).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "test-deb-install: $*" >&2; exit 1; }
packages=(libqaxdbg1 libqaxdbg-dev qaxdbg)
debs=()
for p in "${packages[@]}"; do
  deb=$(ls build/deb/${p}_*.deb 2>/dev/null | head -n1)
  [ -n "$deb" ] || fail "no build/deb/${p}_*.deb (scripts/package-deb.sh makes them)"
  debs+=("./$deb")
done
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$p is installed already; this check installs and purges it itself"
  fi
done

purge() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null || true
}
trap purge EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null

debian/tests/installed
