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

# Reproducible binaries: no link time in the PE header (ld writes the current
# one otherwise), and the objects and debug information name the sources and
# the build tree by fixed names, not by where they were built. The build tree
# is mapped last: it may lie inside the sources, and GCC applies the last
# matching map.
add_link_options(LINKER:--no-insert-timestamp)
# Debug information in every binary (-g changes no code), split off into the
# debug archive where the archive strips them (cmake/WindowsPackage.cmake).
add_compile_options(-g)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/qaxdbg
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=/qaxdbg-build)

# <windows.h> would otherwise define min and max as macros.
add_compile_definitions(NOMINMAX)

# mingw-w64 puts its own printf family in place of msvcrt's in C99 and C++
# code. The output primitives are compiled without it, so that every write is
# one call of msvcrt's formatted output: the caller's runtime, whose FILE
# objects the caller passes in.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/output/output.c
  PROPERTIES COMPILE_DEFINITIONS __USE_MINGW_ANSI_STDIO=0)

# qaxdbg_version_resource(TARGET DESCRIPTION): a version resource for the
# target's DLL or exe (cmake/version.rc.in), its file and product version
# project()'s, compiled by windres.
enable_language(RC)
function(qaxdbg_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(QAXDBG_RC_FILETYPE VFT_DLL)
    set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
  else()
    set(QAXDBG_RC_FILETYPE VFT_APP)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(QAXDBG_RC_NAME ${name})
  set(QAXDBG_RC_FILE ${name}${suffix})
  set(QAXDBG_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
