# Google Test from its sources, for builds that cannot use the build machine's
# libraries (the Windows cross build). Defines the targets that FindGTest
# gives on Linux: GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main.
set(QAXDBG_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "Google Test sources (googletest package)")
if(NOT EXISTS ${QAXDBG_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "Google Test sources not found in ${QAXDBG_GTEST_SOURCE_DIR}: "
                      "install the googletest package (scripts/install-deps.sh)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QAXDBG_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
