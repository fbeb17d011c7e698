# Installs the build into a scratch prefix and runs the installed qaxdbg:
# it finds the installed libraries, and its man page is in place.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DMAN_PAGE=share/man/man1/qaxdbg.1
#         -DLIBDIR=lib -DDATADIR=share -DSCHEMA_DIR=docs/schema [-DSKIP_RPATH=ON] -P install.cmake
# A build without install RPATH (the Debian packages') finds the libraries
# through LD_LIBRARY_PATH, as any program of a non-system prefix does.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR} --strip
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(env)
if(SKIP_RPATH)
  set(env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${WORK_DIR}/${LIBDIR})
endif()
execute_process(COMMAND ${env} ${WORK_DIR}/bin/qaxdbg types
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^V_FRAME 32\n")
  message(FATAL_ERROR "installed qaxdbg types: exit ${status}\n${out}${err}")
endif()
if(NOT EXISTS ${WORK_DIR}/${MAN_PAGE})
  message(FATAL_ERROR "the man page ${MAN_PAGE} is not installed")
endif()
file(GLOB schemas RELATIVE ${SCHEMA_DIR} ${SCHEMA_DIR}/*.schema.json)
foreach(schema IN LISTS schemas)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCHEMA_DIR}/${schema}
                          ${WORK_DIR}/${DATADIR}/qaxdbg/schema/${schema} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${DATADIR}/qaxdbg/schema/${schema} is not installed as docs/schema has it")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
