# The Windows archives (cmake --workflow --preset package-windows, -windows64):
# the install rules below and CPack's ZIP generator, from the windows or
# windows64 build tree; QaxDbg-VERSION-win32.zip or -win64.zip.
#   bin/QaxDbg.dll, bin/qaxdbg.exe    msvcrt.dll builds
#   bin/ucrt/QaxDbg.dll               the same library against the Universal CRT
#   lib/libQaxDbg.dll.a, lib/QaxDbg.lib, lib/QaxDbg.def, lib/ucrt/QaxDbg.lib
#   include/, lib/cmake/QaxDbg/, lib/pkgconfig/, README.md, LICENSE, CHANGELOG.md
if(NOT WIN32)
  return()
endif()

# QaxDbg.lib: the import library in the format Microsoft's linker reads, made
# from the module-definition file. On i686 its symbols carry the cdecl
# underscore (_fDumpData) and import the undecorated export names; x86-64 has
# one calling convention and no decoration.
find_program(QAXDBG_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED
             DOC "llvm-dlltool (Debian's llvm package, scripts/install-deps.sh --windows)")
set(QAXDBG_MSVC_IMPORT_LIB ${PROJECT_BINARY_DIR}/lib/QaxDbg.lib)
add_custom_command(OUTPUT ${QAXDBG_MSVC_IMPORT_LIB}
  COMMAND ${QAXDBG_DLLTOOL} -m ${QAXDBG_WINDOWS_MACHINE} -d ${PROJECT_BINARY_DIR}/QaxDbg.def -l ${QAXDBG_MSVC_IMPORT_LIB}
  DEPENDS ${PROJECT_BINARY_DIR}/QaxDbg.def
  COMMENT "QaxDbg.lib from QaxDbg.def")
add_custom_target(qaxdbg_msvc_import_lib ALL DEPENDS ${QAXDBG_MSVC_IMPORT_LIB})
install(FILES ${QAXDBG_MSVC_IMPORT_LIB} ${PROJECT_BINARY_DIR}/QaxDbg.def
  DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The Universal CRT build of the DLL, for programs whose FILE objects are the
# UCRT's (a current Microsoft compiler's): the same sources in a build tree of
# their own below this one (ucrt/), the library and its import library only.
option(QAXDBG_WITH_UCRT "Also build QaxDbg.dll against the Universal CRT (bin/ucrt)" ON)
set(QAXDBG_UCRT_JOBS 4 CACHE STRING "Parallel jobs of the UCRT build")
if(QAXDBG_WITH_UCRT AND QAXDBG_MINGW_CRT STREQUAL "msvcrt")
  include(ExternalProject)
  set(_ucrt ${PROJECT_BINARY_DIR}/ucrt)
  ExternalProject_Add(qaxdbg_ucrt
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${_ucrt}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DQAXDBG_MINGW_CRT=ucrt
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DQAXDBG_BUILD_TESTS=OFF
               -DQAXDBG_BUILD_TOOLS=OFF -DQAXDBG_WERROR=${QAXDBG_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${_ucrt} --parallel ${QAXDBG_UCRT_JOBS}
                  --target QaxDbg print_frame qaxdbg_msvc_import_lib
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_ucrt}/bin/QaxDbg.dll ${_ucrt}/lib/QaxDbg.lib)
  install(FILES ${_ucrt}/bin/QaxDbg.dll DESTINATION ${CMAKE_INSTALL_BINDIR}/ucrt)
  # Stripped with the targets by cmake --install --strip and by CPack.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_STRIP}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ucrt/QaxDbg.dll\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  install(FILES ${_ucrt}/lib/QaxDbg.lib DESTINATION ${CMAKE_INSTALL_LIBDIR}/ucrt)
endif()

install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME QaxDbg)
set(CPACK_PACKAGE_VENDOR "The QaxDbg developers")
set(CPACK_PACKAGE_FILE_NAME QaxDbg-${PROJECT_VERSION}-${QAXDBG_WINDOWS_FLAVOUR})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
