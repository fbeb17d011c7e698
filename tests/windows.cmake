# Checks of the Windows build: the DLL's export and import tables.
if(NOT WIN32)
  return()
endif()

# objdump of the mingw-w64 binutils; the build machine's own reads PE files too.
find_program(QAXDBG_OBJDUMP NAMES ${QAXDBG_MINGW_TRIPLET}-objdump objdump
             REQUIRED)

# Every name of src/exports.txt at its ordinal, and nothing else.
add_test(NAME abi.windows_exports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QAXDBG_OBJDUMP} -DLIBRARY=$<TARGET_FILE:QaxDbg>
          -DLIST=${QAXDBG_EXPORT_LIST}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_pe_exports.cmake)

# System DLLs only, and the output through msvcrt. The library's own objects
# (the core archive, the exported wrappers, the entry routine) are listed in a
# file, one per line.
set(library_objects ${CMAKE_CURRENT_BINARY_DIR}/qaxdbg_objects.txt)
file(GENERATE OUTPUT ${library_objects}
  CONTENT "$<JOIN:$<TARGET_FILE:qaxdbg_core>;$<TARGET_OBJECTS:qaxdbg_api>;$<TARGET_OBJECTS:QaxDbg>,\n>\n")
add_test(NAME abi.windows_imports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QAXDBG_OBJDUMP} -DNM=${CMAKE_NM}
          -DLIBRARY=$<TARGET_FILE:QaxDbg> -DOBJECT_LIST=${library_objects}
          -DPRIMITIVES=output.c.obj -DCRT=${QAXDBG_MINGW_CRT}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_pe_imports.cmake)

# The loader test looks the exports up from the list generated from
# src/exports.txt.
target_include_directories(qaxdbg_api_tests PRIVATE ${PROJECT_BINARY_DIR})

# The version resource of the DLLs and the tool: project()'s version.
find_program(QAXDBG_READOBJ NAMES llvm-readobj llvm-readobj-14 REQUIRED
             DOC "llvm-readobj (Debian's llvm package, scripts/install-deps.sh --windows)")
# The UCRT build's target is made later (cmake/WindowsPackage.cmake).
set(versioned $<TARGET_FILE:QaxDbg>
    $<$<TARGET_EXISTS:qaxdbg_ucrt>:${PROJECT_BINARY_DIR}/ucrt/bin/QaxDbg.dll>)
if(TARGET qaxdbg)
  list(APPEND versioned $<TARGET_FILE:qaxdbg>)
endif()
add_test(NAME abi.windows_version
  COMMAND ${CMAKE_COMMAND} -DREADOBJ=${QAXDBG_READOBJ} -DVERSION=${PROJECT_VERSION}
          "-DFILES=${versioned}" -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_version_resource.cmake)
