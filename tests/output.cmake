# A field row whose format does not match its row kind must not compile (with
# the build's own compiler, the cross compiler too).
add_test(NAME fields.format_checked_at_compile_time
  COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER}
          -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/output/bad_row.cpp
          -DINCLUDES=${PROJECT_SOURCE_DIR}/include|${PROJECT_SOURCE_DIR}/src
          -P ${CMAKE_CURRENT_SOURCE_DIR}/output/check_bad_row.cmake)
