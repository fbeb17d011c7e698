# The Windows archives (cmake --workflow --preset package-windows, -windows64):
# the install rules below and CPack's ZIP generator, from the windows or
# windows64 build tree; QaxDbg-VERSION-win32.zip or -win64.zip.
#   bin/QaxDbg.dll, bin/qaxdbg.exe    msvcrt.dll builds
#   bin/ucrt/QaxDbg.dll               the same library against the Universal CRT
#   lib/libQaxDbg.dll.a, lib/QaxDbg.lib, lib/QaxDbg.def, lib/ucrt/QaxDbg.lib
#   include/, lib/cmake/QaxDbg/, lib/pkgconfig/, share/qaxdbg/schema/ (the JSON
#   schemas of qaxdbg's output), README.txt, THIRD-PARTY-NOTICES.txt,
#   LICENSE, CHANGELOG.md
# and beside it QaxDbg-VERSION-ARCH-debug.zip: the binaries' debug information.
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

# Beside the licence: a short README.txt for Windows users and the notices of
# the runtime code linked into the binaries, with CR LF line ends.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QAXDBG_WINDOWS_ARCH 64-bit)
else()
  set(QAXDBG_WINDOWS_ARCH 32-bit)
endif()
configure_file(cmake/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(cmake/windows/THIRD-PARTY-NOTICES.txt ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt
              LICENSE CHANGELOG.md
  DESTINATION .)

# The debug information of the stripped binaries: where the install strips
# (cmake --install --strip, CPack), each binary's DWARF is first copied from
# the unstripped build into debug/QaxDbg-VERSION-ARCH/PATH.debug and the
# stripped binary names it in a .gnu_debuglink section; the package step zips
# that folder into QaxDbg-VERSION-ARCH-debug.zip beside the archive
# (cmake/WindowsDebugArchive.cmake), to be unpacked over the archive.
set(QAXDBG_PACKAGE_NAME QaxDbg-${PROJECT_VERSION}-${QAXDBG_WINDOWS_FLAVOUR})
set(QAXDBG_DEBUG_DIR ${PROJECT_BINARY_DIR}/debug)
function(qaxdbg_install_debug built path)
  set(debug "${QAXDBG_DEBUG_DIR}/${QAXDBG_PACKAGE_NAME}/${path}.debug")
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    get_filename_component(_dir \"${debug}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${_dir}\")
    execute_process(COMMAND ${CMAKE_OBJCOPY} --only-keep-debug \"${built}\" \"${debug}\"
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_OBJCOPY} \"--add-gnu-debuglink=${debug}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endfunction()
qaxdbg_install_debug($<TARGET_FILE:QaxDbg> ${CMAKE_INSTALL_BINDIR}/QaxDbg.dll)
if(TARGET qaxdbg_ucrt)
  qaxdbg_install_debug(${_ucrt}/bin/QaxDbg.dll ${CMAKE_INSTALL_BINDIR}/ucrt/QaxDbg.dll)
endif()
if(TARGET qaxdbg)
  qaxdbg_install_debug($<TARGET_FILE:qaxdbg> ${CMAKE_INSTALL_BINDIR}/qaxdbg.exe)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME QaxDbg)
set(CPACK_PACKAGE_VENDOR "The QaxDbg developers")
set(CPACK_PACKAGE_FILE_NAME ${QAXDBG_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Reproducible: the entries' times, and the PE time stamps that strip and
# objcopy write, are SOURCE_DATE_EPOCH, the last commit's time when it is not
# set (cmake/CPackReproducible.cmake).
set(CPACK_QAXDBG_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackReproducible.cmake)
set(CPACK_QAXDBG_DEBUG_DIR ${QAXDBG_DEBUG_DIR})
set(CPACK_QAXDBG_CMAKE ${CMAKE_COMMAND})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/WindowsDebugArchive.cmake)
include(CPack)
