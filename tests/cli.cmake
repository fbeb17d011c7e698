# The qaxdbg tool, run as a user runs it: a table of commands with their
# expected output and exit codes, JSON read back, dumps compared with one
# library call, paging on a pseudo-terminal, captions in either encoding, the committed samples, the README,
# and the installed tool.
if(TARGET qaxdbg)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)

  add_executable(dump_reference ${CMAKE_CURRENT_SOURCE_DIR}/cli/dump_reference.c)
  target_link_libraries(dump_reference PRIVATE QaxDbg::QaxDbg qaxdbg_warnings)

  foreach(group commands json dump pager captions samples readme scan)
    add_test(NAME cli.${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/cli/run.py
              --qaxdbg $<TARGET_FILE:qaxdbg> --reference $<TARGET_FILE:dump_reference>
              --source ${PROJECT_SOURCE_DIR} ${group})
    set_tests_properties(cli.${group} PROPERTIES TIMEOUT 300)
  endforeach()

  add_test(NAME cli.install
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/cli-install
            -DMAN_PAGE=${CMAKE_INSTALL_MANDIR}/man1/qaxdbg.1
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/install.cmake)
  set_tests_properties(cli.install PROPERTIES TIMEOUT 300)
endif()
