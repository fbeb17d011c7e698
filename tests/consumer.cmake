# Installs the library into a scratch prefix and builds a small project
# against it, once with find_package and once with pkg-config, and a program
# that uses the stand-in itself through QaxPlatform.h.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME install.consumer
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/consumer
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer-work
            -DGENERATOR=${CMAKE_GENERATOR} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run.cmake)
  set_tests_properties(install.consumer PROPERTIES TIMEOUT 300)
endif()
