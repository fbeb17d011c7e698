#!/usr/bin/env bash
# Installs the Debian packages of build/deb/ (scripts/package-deb.sh) for
# real, checks them from /usr and purges them again, also when a check fails:
#  - the consumer project (tests/consumer) builds against /usr through
#    find_package and pkg-config, and runs;
#  - /usr/bin/qaxdbg runs, and `man -w fDumpData` finds the API's page.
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

work=$(mktemp -d "${TMPDIR:-/tmp}/qaxdbg-deb.XXXXXX")
purge() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null || true
  rm -rf "$work"
}
trap purge EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null

cmake -S tests/consumer -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
for program in consumer_cmake consumer_pkgconfig; do
  "$work/build/$program" | grep -qxF 'Request ID      : 0x0000002A(42)' ||
    fail "$program built against /usr does not print the frame"
done
echo "consumer built against /usr with find_package and pkg-config: runs"

[ "$(command -v qaxdbg)" = /usr/bin/qaxdbg ] || fail "qaxdbg is not /usr/bin/qaxdbg"
/usr/bin/qaxdbg print V_FRAME examples/V_FRAME.bin | cmp -s - tests/golden/print_V_FRAME.out ||
  fail "/usr/bin/qaxdbg print V_FRAME differs from tests/golden/print_V_FRAME.out"
echo "/usr/bin/qaxdbg: runs"
page=$(man -w fDumpData) || fail "man -w fDumpData finds no page"
man -w qaxdbg >/dev/null || fail "man -w qaxdbg finds no page"
echo "man -w fDumpData: $page"
