# CPack's post-build script (CPACK_POST_BUILD_SCRIPTS) of the Windows
# archives: zips the debug information that the install split off the
# binaries (cmake/WindowsPackage.cmake) into QaxDbg-VERSION-ARCH-debug.zip
# beside the archive, its entries at the binaries' paths. The entries are
# sorted and dated SOURCE_DATE_EPOCH (cmake -E tar takes it from the
# environment, set by cmake/CPackReproducible.cmake).
set(_top ${CPACK_PACKAGE_FILE_NAME})
file(GLOB_RECURSE _files RELATIVE "${CPACK_QAXDBG_DEBUG_DIR}" "${CPACK_QAXDBG_DEBUG_DIR}/${_top}/*.debug")
if(NOT _files)
  message(FATAL_ERROR "no debug files in ${CPACK_QAXDBG_DEBUG_DIR}/${_top}")
endif()
list(SORT _files)
set(_zip "${CPACK_PACKAGE_DIRECTORY}/${_top}-debug.zip")
file(REMOVE "${_zip}")
execute_process(COMMAND "${CPACK_QAXDBG_CMAKE}" -E tar cf "${_zip}" --format=zip -- ${_files}
  WORKING_DIRECTORY "${CPACK_QAXDBG_DEBUG_DIR}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "- debug information: ${_zip} generated.")
