# The hex dump's paging on a real pseudo-terminal: a small driver program run
# by a Python script (standard library only) that types keys at the prompts.
# Linux only: it needs pseudo-terminals and /dev/tty.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_executable(dump_paging_driver ${CMAKE_CURRENT_SOURCE_DIR}/dump/paging_driver.c)
  target_link_libraries(dump_paging_driver PRIVATE QaxDbg::QaxDbg qaxdbg_warnings)

  # One test per case; the script's functions case_NAME are the cases.
  set(dump_pty_script ${CMAKE_CURRENT_SOURCE_DIR}/dump/paging_pty_test.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dump_pty_script})
  file(STRINGS ${dump_pty_script} dump_pty_cases REGEX "^def case_[a-z0-9_]+\\(")
  foreach(case IN LISTS dump_pty_cases)
    string(REGEX REPLACE "^def case_([a-z0-9_]+)\\(.*$" "\\1" case "${case}")
    add_test(NAME dump.pty.${case}
      COMMAND Python3::Interpreter ${dump_pty_script} $<TARGET_FILE:dump_paging_driver> ${case})
    set_tests_properties(dump.pty.${case} PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
  endforeach()
endif()
