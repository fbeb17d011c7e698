# Cross build for Windows with Debian's mingw-w64, for the architecture that
# the including toolchain file sets in CMAKE_SYSTEM_PROCESSOR:
#
#   cmake/mingw-i686.cmake     32-bit, g++-mingw-w64-i686   (cmake --preset windows)
#   cmake/mingw-x86_64.cmake   64-bit, g++-mingw-w64-x86-64 (cmake --preset windows64)
#
# The posix-thread variant of the compiler is used throughout, so that test
# programs may use std::thread (the win32-thread variant of GCC 12 has none).
# The DLL itself starts no threads; the exception support of the posix
# variant's libgcc and libstdc++ takes its locks from winpthread, which is
# therefore linked into the DLL statically with them.
# Programs built here run under Wine through tests/support/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)

set(QAXDBG_MINGW_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32 CACHE STRING
    "Target triplet of the mingw-w64 toolchain")
set(_prefix ${QAXDBG_MINGW_TRIPLET})

find_program(CMAKE_C_COMPILER NAMES ${_prefix}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_prefix}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_prefix}-windres)
find_program(CMAKE_AR NAMES ${_prefix}-gcc-ar-posix ${_prefix}-ar)
find_program(CMAKE_RANLIB NAMES ${_prefix}-gcc-ranlib-posix ${_prefix}-ranlib)
find_program(CMAKE_NM NAMES ${_prefix}-nm)
find_program(CMAKE_OBJDUMP NAMES ${_prefix}-objdump)
find_program(CMAKE_STRIP NAMES ${_prefix}-strip)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C runtime: msvcrt.dll (mingw-w64's default) or the Universal CRT
# (QAXDBG_MINGW_CRT=ucrt: ucrtbase.dll through the api-ms-win-crt-* sets, the
# runtime of programs built with a current Microsoft compiler). For the UCRT,
# the compiler's own specs with -lucrt in place of -lmsvcrt, and the headers
# in their UCRT mode.
set(QAXDBG_MINGW_CRT msvcrt CACHE STRING "C runtime of the Windows build: msvcrt or ucrt")
if(QAXDBG_MINGW_CRT STREQUAL "ucrt")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpspecs OUTPUT_VARIABLE _specs
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "-lmsvcrt" "-lucrt" _specs "${_specs}")
  set(_specs_file ${CMAKE_BINARY_DIR}/ucrt.specs)
  file(WRITE ${_specs_file} "${_specs}")
  set(_crt_flags "-specs=${_specs_file} -D_UCRT -D__MSVCRT_VERSION__=0x0E00")
  set(CMAKE_C_FLAGS_INIT "${_crt_flags}")
  set(CMAKE_CXX_FLAGS_INIT "${_crt_flags}")
  set(_crt_link "-specs=${_specs_file} ")
  # Debian's x86-64 winpthread is built for msvcrt and calls its _setjmp; the
  # UCRT's function of that signature is __intrinsic_setjmpex, the one that
  # <setjmp.h> names _setjmp in UCRT mode.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    string(APPEND _crt_link "-Wl,--defsym=_setjmp=__intrinsic_setjmpex ")
  endif()
elseif(QAXDBG_MINGW_CRT STREQUAL "msvcrt")
  set(_crt_link "")
else()
  message(FATAL_ERROR "QAXDBG_MINGW_CRT must be msvcrt or ucrt, not ${QAXDBG_MINGW_CRT}")
endif()

# No runtime DLL of the compiler beside the binaries: libgcc, libstdc++ and,
# where they need it, winpthread are linked in statically (-static picks the
# static libraries; the system's import libraries are static archives too), so
# that the DLL and the programs depend on system DLLs only.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_crt_link}-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_crt_link}-static -static-libgcc -static-libstdc++")

# add_test() and test discovery run Windows programs through Wine.
get_filename_component(_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_source_dir}/tests/support/wine-run.sh)
