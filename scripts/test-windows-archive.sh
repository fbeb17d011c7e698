#!/usr/bin/env bash
# Checks the Windows archive as a user receives it: unpacked into a scratch
# folder, its files in place, each DLL on its own C runtime, and programs
# built against it running under Wine:
#  - the consumer project (tests/consumer) built with mingw-w64 through
#    find_package, once for msvcrt.dll with bin/QaxDbg.dll and once for the
#    Universal CRT with bin/ucrt/QaxDbg.dll;
#  - tests/windows/lld_consumer.c linked by lld-link against lib/QaxDbg.lib
#    (and lib/ucrt/QaxDbg.lib) with no Microsoft runtime, for each DLL;
#  - qaxdbg.exe from the archive.
# Run after `cmake --workflow --preset package-windows`.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "test-windows-archive: $*" >&2; exit 1; }

version=$(sed -n 's/^project(QaxDbg VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
zip=build/windows/package/QaxDbg-$version-win32.zip
[ -f "$zip" ] || fail "no $zip (cmake --workflow --preset package-windows makes it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/qaxdbg-archive.XXXXXX")
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
pkg=$work/QaxDbg-$version-win32
for file in bin/QaxDbg.dll bin/qaxdbg.exe bin/ucrt/QaxDbg.dll lib/libQaxDbg.dll.a \
            lib/QaxDbg.lib lib/QaxDbg.def lib/ucrt/QaxDbg.lib include/QaxDbg.h \
            lib/cmake/QaxDbg/QaxDbgConfig.cmake README.md LICENSE CHANGELOG.md; do
  [ -f "$pkg/$file" ] || fail "$zip has no $file"
done

# Which C runtime each DLL writes through.
imports() { i686-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'; }
imports "$pkg/bin/QaxDbg.dll" | grep -qx msvcrt.dll || fail "bin/QaxDbg.dll does not import msvcrt.dll"
imports "$pkg/bin/QaxDbg.dll" | grep -q '^api-ms-win-crt' && fail "bin/QaxDbg.dll imports the UCRT"
imports "$pkg/bin/ucrt/QaxDbg.dll" | grep -qx api-ms-win-crt-stdio-l1-1-0.dll ||
  fail "bin/ucrt/QaxDbg.dll does not import the UCRT's stdio"
imports "$pkg/bin/ucrt/QaxDbg.dll" | grep -qx msvcrt.dll && fail "bin/ucrt/QaxDbg.dll imports msvcrt.dll"

wine=tests/support/wine-run.sh
# Runs a program under Wine; its standard output with CR LF as LF.
run() { "$wine" "$@" | tr -d '\r'; }
frame_line='Request ID      : 0x0000002A(42)'
dump_line='00401000          5161 7844 6267 2E6C  6962                    QaxDbg.lib'

for crt in msvcrt ucrt; do
  dll=$pkg/bin/QaxDbg.dll
  [ "$crt" = ucrt ] && dll=$pkg/bin/ucrt/QaxDbg.dll
  dir=$work/consumer-$crt
  cmake -S tests/consumer -B "$dir" -G Ninja --toolchain "$PWD/cmake/mingw-i686.cmake" \
    -DQAXDBG_MINGW_CRT=$crt -DQaxDbg_DIR="$pkg/lib/cmake/QaxDbg" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" >/dev/null
  want=msvcrt.dll
  [ "$crt" = ucrt ] && want=api-ms-win-crt-stdio-l1-1-0.dll
  imports "$dir/consumer_cmake.exe" | grep -qx "$want" || fail "the $crt consumer does not import $want"
  cp "$dll" "$dir/"
  out=$(run "$dir/consumer_cmake.exe")
  grep -qxF "$frame_line" <<<"$out" || fail "mingw consumer ($crt) printed: $out"
  echo "mingw consumer via find_package, $crt: runs under Wine"

  lib=$pkg/lib/QaxDbg.lib crt_lib=libmsvcrt.a define=
  if [ "$crt" = ucrt ]; then lib=$pkg/lib/ucrt/QaxDbg.lib crt_lib=libucrtbase.a define=-DQAX_UCRT; fi
  lld=$work/lld-$crt
  mkdir -p "$lld"
  clang --target=i686-pc-windows-msvc -ffreestanding -O2 $define -c tests/windows/lld_consumer.c \
    -o "$lld/lld_consumer.obj"
  lld-link /nologo /entry:start /subsystem:console /nodefaultlib /safeseh:no \
    "$lld/lld_consumer.obj" "$lib" /usr/i686-w64-mingw32/lib/$crt_lib \
    /usr/i686-w64-mingw32/lib/libkernel32.a /out:"$lld/lld_consumer.exe"
  cp "$dll" "$lld/"
  out=$(run "$lld/lld_consumer.exe")
  [ "$out" = "$dump_line" ] || fail "lld-link consumer ($crt) printed: $out"
  echo "lld-link consumer of $(basename "$(dirname "$lib")")/QaxDbg.lib, $crt: runs under Wine"
done

out=$(cd examples && "../$wine" "$pkg/bin/qaxdbg.exe" types | tr -d '\r')
grep -qx 'V_FRAME 32' <<<"$out" || fail "qaxdbg.exe types printed: $out"
echo "qaxdbg.exe from the archive: runs under Wine"
