# cmake -DVERSION=1.2.3 -DSOURCE_DIR=... [-DCPACK_CONFIG=CPackConfig.cmake -DFLAVOUR=win32|win64]
#       -P check_version.cmake
file(STRINGS ${SOURCE_DIR}/debian/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^qaxdbg \\(([^)-]+)(-[^)]*)?\\) ")
  message(FATAL_ERROR "debian/changelog: no version in its first line: ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "debian/changelog is at ${CMAKE_MATCH_1}, project() at ${VERSION}")
endif()

file(STRINGS ${SOURCE_DIR}/CHANGELOG.md entries REGEX "^## ")
list(GET entries 0 latest)
if(NOT latest MATCHES "^## ${VERSION}( |$)")
  message(FATAL_ERROR "CHANGELOG.md: the latest entry is '${latest}', project() is at ${VERSION}")
endif()

if(CPACK_CONFIG)
  include(${CPACK_CONFIG})
  if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL "QaxDbg-${VERSION}-${FLAVOUR}")
    message(FATAL_ERROR "the archive is named ${CPACK_PACKAGE_FILE_NAME}, project() is at ${VERSION}")
  endif()
endif()
message(STATUS "version ${VERSION} in project(), debian/changelog, CHANGELOG.md")
