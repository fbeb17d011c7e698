# The release's version is project()'s: debian/changelog, CHANGELOG.md and,
# in the Windows build, the archive's name must say the same.
set(_cpack_config)
if(WIN32)
  set(_cpack_config -DCPACK_CONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake
                    -DFLAVOUR=${QAXDBG_WINDOWS_FLAVOUR})
endif()
add_test(NAME packaging.version
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          ${_cpack_config} -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_version.cmake)
