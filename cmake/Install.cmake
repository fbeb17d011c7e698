# cmake --install: libraries, headers, the CMake package and pkg-config files.
include(CMakePackageConfigHelpers)

set(_install_targets QaxDbg)
if(TARGET QaxPlatform)
  list(APPEND _install_targets QaxPlatform)
endif()
install(TARGETS ${_install_targets} EXPORT QaxDbgTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT QaxDbgTargets NAMESPACE QaxDbg::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QaxDbg)
configure_package_config_file(cmake/QaxDbgConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QaxDbgConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QaxDbg)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QaxDbgConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QaxDbgConfig.cmake
              ${PROJECT_BINARY_DIR}/QaxDbgConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QaxDbg)
if(WIN32)
  install(FILES cmake/QaxDbgRuntime.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QaxDbg)
endif()

if(TARGET QaxPlatform)
  set(QAXDBG_PC_REQUIRES_LIBS " -lQaxPlatform")
endif()
# On Linux the .pc file names the prefix it is installed into (that of
# cmake --install --prefix, /usr in the Debian packages), filled in when it is
# installed. In the Windows archive, which is unpacked anywhere, it finds the
# prefix from its own place.
# Windows: the folder of each C runtime's DLL (pkg-config --variable=ucrt_dlldir
# qaxdbg); both link with the one lib/libQaxDbg.dll.a.
if(WIN32)
  set(QAXDBG_PC_VARIABLES "msvcrt_dlldir=\${prefix}/${CMAKE_INSTALL_BINDIR}
ucrt_dlldir=\${prefix}/${CMAKE_INSTALL_BINDIR}/ucrt
")
  file(RELATIVE_PATH _up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" _up "${_up}")
  set(QAXDBG_PC_PREFIX "\${pcfiledir}/${_up}")
  configure_file(cmake/qaxdbg.pc.in ${PROJECT_BINARY_DIR}/qaxdbg.pc @ONLY)
else()
  set(QAXDBG_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
  configure_file(cmake/qaxdbg.pc.in ${PROJECT_BINARY_DIR}/qaxdbg.pc.in @ONLY)
  install(CODE "configure_file(${PROJECT_BINARY_DIR}/qaxdbg.pc.in ${PROJECT_BINARY_DIR}/qaxdbg.pc @ONLY)")
endif()
install(FILES ${PROJECT_BINARY_DIR}/qaxdbg.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
