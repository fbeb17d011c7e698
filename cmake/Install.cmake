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

if(TARGET QaxPlatform)
  set(QAXDBG_PC_REQUIRES_LIBS "-lQaxPlatform")
endif()
# The .pc file finds its prefix from its own place, so any --prefix works.
file(RELATIVE_PATH QAXDBG_PC_UP /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QAXDBG_PC_UP "${QAXDBG_PC_UP}")
configure_file(cmake/qaxdbg.pc.in ${PROJECT_BINARY_DIR}/qaxdbg.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qaxdbg.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
