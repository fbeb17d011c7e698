# The Windows build (mingw-w64, cmake/mingw-i686.cmake or cmake/mingw-x86_64.cmake):
# where the binaries land and which C runtime the library writes through.
if(NOT WIN32)
  return()
endif()

# The architecture: llvm-dlltool's machine and the archive's suffix.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QAXDBG_WINDOWS_MACHINE i386:x86-64)
  set(QAXDBG_WINDOWS_FLAVOUR win64)
else()
  set(QAXDBG_WINDOWS_MACHINE i386)
  set(QAXDBG_WINDOWS_FLAVOUR win32)
endif()

# QaxDbg.dll and the programs side by side, so that programs find the DLL;
# the import library libQaxDbg.dll.a and the static libraries in lib/.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# <windows.h> would otherwise define min and max as macros.
add_compile_definitions(NOMINMAX)

# mingw-w64 puts its own printf family in place of msvcrt's in C99 and C++
# code. The output primitives are compiled without it, so that every write is
# one call of msvcrt's formatted output: the caller's runtime, whose FILE
# objects the caller passes in.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/output/output.c
  PROPERTIES COMPILE_DEFINITIONS __USE_MINGW_ANSI_STDIO=0)
