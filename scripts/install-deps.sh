#!/usr/bin/env bash
# Installs every package the build and the tests need, with apt-get.
#   scripts/install-deps.sh            Linux build, tests, tool, benchmarks, fuzzers
#   scripts/install-deps.sh --windows  also the i686 and x86-64 mingw-w64 cross compilers and Wine
#   scripts/install-deps.sh --package  also what the Debian packages and the Windows archive need
# Safe to run again: it installs only what is missing. Without root it names
# the missing packages and stops.
set -euo pipefail

packages=(
  cmake ninja-build g++ gcc make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  zlib1g-dev liblzma-dev libzstd-dev gzip xz-utils zstd
  python3 xxd bsdextrautils coreutils sed libc-bin time hexyl gnuplot-nox
  python3-jsonschema jq
  clang libclang-rt-14-dev
)
windows=0
package=0
for arg in "$@"; do
  case "$arg" in
    --windows) windows=1 ;;
    --package) package=1 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done
if [ "$windows" = 1 ]; then
  # llvm: llvm-dlltool makes QaxDbg.lib, the import library for Microsoft's linker.
  # wine64 runs the 64-bit programs in win64 prefixes; wine32 the 32-bit ones,
  # in win32 prefixes of their own (tests/support/wine-run.sh).
  # libz-mingw-w64-dev: zlib, linked into qaxdbg.exe for gzip input.
  packages+=(g++-mingw-w64-i686 g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
             g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
             binutils-mingw-w64-x86-64 wine wine32:i386 wine64 llvm
             libz-mingw-w64-dev)
fi
if [ "$package" = 1 ]; then
  # dpkg-buildpackage and lintian; man-db for man -w; lld (lld-link) links a
  # consumer against QaxDbg.lib; zip and unzip for the Windows archive.
  packages+=(debhelper dpkg-dev fakeroot lintian man-db lld zip unzip file)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  if [ "$windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "install-deps: Wine's 32-bit packages need: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  fi
  echo "install-deps: run this script as root (or: sudo apt-get install ${missing[*]})" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
