# Install, then configure, build and run the consumer against the install.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
# What main.c prints, the same on Windows (scripts/test-windows-archive.sh).
file(READ ${SOURCE_DIR}/expected.txt expected)
foreach(program consumer_cmake consumer_pkgconfig)
  # The programs find the libraries of the prefix as docs/packaging.md tells.
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK_DIR}/build/${program})
  if(NOT last_output STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${last_output}")
  endif()
endforeach()
run(${WORK_DIR}/build/consumer_platform)
if(NOT last_output STREQUAL "\tState = \"installed\"\n")
  message(FATAL_ERROR "consumer_platform printed:\n${last_output}")
endif()
message(STATUS "consumer built and ran against ${prefix}")
