#!/usr/bin/env bash
# Checks the Windows archives as a user receives them: each unpacked into a
# scratch folder, its files in place, each DLL on its own C runtime, and
# programs built against it running under Wine:
#  - the consumer project (tests/consumer) built with mingw-w64 through
#    find_package alone, once for msvcrt.dll and once for the Universal CRT:
#    the package picks the DLL of the compiler's runtime and the project copies
#    $<TARGET_RUNTIME_DLLS> beside the program, whose whole output is checked;
#    a QAXDBG_CRT that contradicts the compiler is a configure error;
#  - tests/windows/lld_consumer.c linked by lld-link against lib/QaxDbg.lib
#    (and lib/ucrt/QaxDbg.lib) with no Microsoft runtime, for each DLL;
#  - qaxdbg.exe from the archive;
#  - the version resource of each binary, README.txt and the notices with
#    CR LF line ends, and the debug archive: one .debug file per stripped
#    binary, which the binary names (with its CRC) in .gnu_debuglink.
#   scripts/test-windows-archive.sh [win32|win64]...   (default: both)
# Run after `cmake --workflow --preset package-windows` (win32) and
# `cmake --workflow --preset package-windows64` (win64).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "test-windows-archive: $*" >&2; exit 1; }

version=$(sed -n 's/^project(QaxDbg VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/tmp}/qaxdbg-archive.XXXXXX")
trap 'rm -rf "$work"' EXIT

wine=tests/support/wine-run.sh
# Runs a program under Wine; its standard output with CR LF as LF.
run() { "$wine" "$@" | tr -d '\r'; }
dump_line='00401000          5161 7844 6267 2E6C  6962                    QaxDbg.lib'

check_archive() {
  local flavour=$1 tree triplet clang_target safeseh
  case "$flavour" in
    win32) tree=windows triplet=i686-w64-mingw32 clang_target=i686-pc-windows-msvc safeseh=/safeseh:no ;;
    win64) tree=windows64 triplet=x86_64-w64-mingw32 clang_target=x86_64-pc-windows-msvc safeseh= ;;
    *) fail "unknown archive $flavour (win32 or win64)" ;;
  esac
  local zip=build/$tree/package/QaxDbg-$version-$flavour.zip
  [ -f "$zip" ] || fail "no $zip (cmake --workflow --preset package-$tree makes it)"
  local top=$work/$flavour
  mkdir -p "$top"
  unzip -q "$zip" -d "$top"
  local pkg=$top/QaxDbg-$version-$flavour file
  for file in bin/QaxDbg.dll bin/qaxdbg.exe bin/ucrt/QaxDbg.dll lib/libQaxDbg.dll.a \
              lib/QaxDbg.lib lib/QaxDbg.def lib/ucrt/QaxDbg.lib include/QaxDbg.h \
              lib/cmake/QaxDbg/QaxDbgConfig.cmake lib/cmake/QaxDbg/QaxDbgRuntime.cmake \
              lib/pkgconfig/qaxdbg.pc README.txt THIRD-PARTY-NOTICES.txt LICENSE CHANGELOG.md; do
    [ -f "$pkg/$file" ] || fail "$zip has no $file"
  done

  [ -f "$pkg/README.md" ] && fail "$zip holds the project's README.md"
  diff -r docs/schema "$pkg/share/qaxdbg/schema" >/dev/null ||
    fail "$zip: share/qaxdbg/schema differs from docs/schema"
  for file in README.txt THIRD-PARTY-NOTICES.txt; do
    [ "$(grep -c $'\r$' "$pkg/$file")" = "$(wc -l <"$pkg/$file")" ] || fail "$file has a line without CR LF"
  done
  # Every notice's heading (between two rules) is followed by its text.
  tr -d '\r' <"$pkg/THIRD-PARTY-NOTICES.txt" | awk '
    /^=+$/ { if (rules % 2 == 0 && rules > 0 && !text) { print heading; bad = 1 }
             if (rules % 2 == 0) heading = ""; rules++; text = 0; next }
    rules % 2 == 1 && heading == "" { heading = $0 }
    rules % 2 == 0 && rules > 0 && NF { text = 1 }
    END { if (rules % 2 == 0 && !text) { print heading; bad = 1 } exit bad }' >"$top/bare" ||
    fail "THIRD-PARTY-NOTICES.txt: no licence text under: $(paste -sd';' "$top/bare")"
  for notice in 'mingw-w64 runtime' 'winpthreads (all' 'winpthreads: pthread.h' \
                'GCC RUNTIME LIBRARY EXCEPTION' 'CLI11 (bin/qaxdbg.exe)'; do
    grep -qF "$notice" "$pkg/THIRD-PARTY-NOTICES.txt" || fail "THIRD-PARTY-NOTICES.txt lacks $notice"
  done

  # The version resource, and the debug information beside the archive.
  local binaries=(bin/QaxDbg.dll bin/ucrt/QaxDbg.dll bin/qaxdbg.exe)
  cmake -DREADOBJ=llvm-readobj -DVERSION="$version" \
    "-DFILES=$(printf "$pkg/%s;" "${binaries[@]}")" \
    -P tests/windows/check_version_resource.cmake >/dev/null || fail "version resources of $zip"
  local debug_zip=${zip%.zip}-debug.zip
  [ -f "$debug_zip" ] || fail "no $debug_zip"
  unzip -q "$debug_zip" -d "$top"
  for file in "${binaries[@]}"; do
    [ -f "$pkg/$file.debug" ] || fail "$debug_zip has no $file.debug"
    $triplet-objdump -h "$pkg/$file" | grep -q '\.debug_info' && fail "$file is not stripped"
    $triplet-objdump -h "$pkg/$file.debug" | grep -q '\.debug_info' || fail "$file.debug has no DWARF"
    $triplet-objcopy --dump-section .gnu_debuglink="$top/link" "$pkg/$file" 2>/dev/null ||
      fail "$file has no .gnu_debuglink"
    python3 - "$top/link" "$pkg/$file.debug" <<'PY' || fail "$file's .gnu_debuglink does not name $file.debug"
import os, sys, zlib
link = open(sys.argv[1], "rb").read()
name, crc = link[:link.index(b"\0")], int.from_bytes(link[-4:], "little")
debug = sys.argv[2]
sys.exit(name != os.path.basename(debug).encode() or crc != zlib.crc32(open(debug, "rb").read()))
PY
  done
  echo "$flavour: version resources, README.txt, notices, debug information: in place"

  # The architecture, and which C runtime each DLL writes through.
  local format=pei-i386
  [ "$flavour" = win64 ] && format=pei-x86-64
  for file in bin/QaxDbg.dll bin/ucrt/QaxDbg.dll bin/qaxdbg.exe; do
    $triplet-objdump -f "$pkg/$file" | grep -q "file format $format\$" ||
      fail "$file of $zip is not $format"
  done
  imports() { $triplet-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'; }
  imports "$pkg/bin/QaxDbg.dll" | grep -qx msvcrt.dll || fail "bin/QaxDbg.dll does not import msvcrt.dll"
  imports "$pkg/bin/QaxDbg.dll" | grep -q '^api-ms-win-crt' && fail "bin/QaxDbg.dll imports the UCRT"
  imports "$pkg/bin/ucrt/QaxDbg.dll" | grep -qx api-ms-win-crt-stdio-l1-1-0.dll ||
    fail "bin/ucrt/QaxDbg.dll does not import the UCRT's stdio"
  imports "$pkg/bin/ucrt/QaxDbg.dll" | grep -qx msvcrt.dll && fail "bin/ucrt/QaxDbg.dll imports msvcrt.dll"

  # pkg-config: the DLL folder of each runtime.
  local pc
  for pc in msvcrt_dlldir:bin ucrt_dlldir:bin/ucrt; do
    [ "$(PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$pkg/lib/pkgconfig" pkg-config --variable="${pc%%:*}" qaxdbg)" \
      -ef "$pkg/${pc#*:}" ] || fail "pkg-config's ${pc%%:*} is not $pkg/${pc#*:}"
  done

  local crt other dll dir out lib crt_lib define lld
  for crt in msvcrt ucrt; do
    dll=$pkg/bin/QaxDbg.dll other=ucrt
    [ "$crt" = ucrt ] && dll=$pkg/bin/ucrt/QaxDbg.dll other=msvcrt
    dir=$top/consumer-$crt
    cmake -S tests/consumer -B "$dir" -G Ninja --toolchain "$PWD/cmake/mingw-${triplet%%-*}.cmake" \
      -DQAXDBG_MINGW_CRT=$crt -DQaxDbg_DIR="$pkg/lib/cmake/QaxDbg" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" >/dev/null
    local want=msvcrt.dll
    [ "$crt" = ucrt ] && want=api-ms-win-crt-stdio-l1-1-0.dll
    imports "$dir/consumer_cmake.exe" | grep -qx "$want" || fail "the $crt consumer does not import $want"
    cmp -s "$dll" "$dir/QaxDbg.dll" ||
      fail "the $crt consumer's \$<TARGET_RUNTIME_DLLS> is not ${dll#"$pkg/"}"
    out=$(run "$dir/consumer_cmake.exe")
    [ "$out" = "$(cat tests/consumer/expected.txt)" ] || fail "mingw consumer ($crt) printed: $out"
    echo "$flavour: mingw consumer via find_package, $crt: ${dll#"$pkg/"} beside it, runs under Wine"

    # The other runtime's DLL asked for: a configure error that says why.
    if out=$(cmake -S tests/consumer -B "$top/wrong-$crt" -G Ninja \
               --toolchain "$PWD/cmake/mingw-${triplet%%-*}.cmake" -DQAXDBG_MINGW_CRT=$crt \
               -DQAXDBG_CRT=$other -DQaxDbg_DIR="$pkg/lib/cmake/QaxDbg" 2>&1); then
      fail "QAXDBG_CRT=$other with a $crt compiler configured"
    fi
    grep -q "QAXDBG_CRT is $other, but the C compiler" <<<"$out" ||
      fail "QAXDBG_CRT=$other with a $crt compiler: $out"

    lib=$pkg/lib/QaxDbg.lib crt_lib=libmsvcrt.a define=
    if [ "$crt" = ucrt ]; then lib=$pkg/lib/ucrt/QaxDbg.lib crt_lib=libucrtbase.a define=-DQAX_UCRT; fi
    lld=$top/lld-$crt
    mkdir -p "$lld"
    clang --target=$clang_target -ffreestanding -O2 $define -c tests/windows/lld_consumer.c \
      -o "$lld/lld_consumer.obj"
    lld-link /nologo /entry:start /subsystem:console /nodefaultlib $safeseh \
      "$lld/lld_consumer.obj" "$lib" /usr/$triplet/lib/$crt_lib \
      /usr/$triplet/lib/libkernel32.a /out:"$lld/lld_consumer.exe"
    cp "$dll" "$lld/"
    out=$(run "$lld/lld_consumer.exe")
    [ "$out" = "$dump_line" ] || fail "lld-link consumer ($crt) printed: $out"
    echo "$flavour: lld-link consumer of ${lib#"$pkg/"}, $crt: runs under Wine"
  done

  out=$(cd examples && "../$wine" "$pkg/bin/qaxdbg.exe" types | tr -d '\r')
  grep -qx 'V_FRAME 32' <<<"$out" || fail "qaxdbg.exe types printed: $out"
  echo "$flavour: qaxdbg.exe from the archive: runs under Wine"
}

[ $# -gt 0 ] || set -- win32 win64
for flavour in "$@"; do
  check_archive "$flavour"
done
