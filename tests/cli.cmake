# The qaxdbg tool, run as a user runs it: a table of commands with their
# expected output and exit codes, JSON read back, dumps compared with one
# library call, paging on a pseudo-terminal, captions in either encoding, the committed samples, the
# tool's guide (docs/tool.md), and the installed tool.
if(TARGET qaxdbg)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)

  add_executable(dump_reference ${CMAKE_CURRENT_SOURCE_DIR}/cli/dump_reference.c)
  target_link_libraries(dump_reference PRIVATE QaxDbg::QaxDbg qaxdbg_warnings)
  add_executable(print_reference ${CMAKE_CURRENT_SOURCE_DIR}/cli/print_reference.cpp)
  target_include_directories(print_reference PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(print_reference PRIVATE QaxDbg::QaxDbg qaxdbg_warnings)
  add_executable(types_reference ${CMAKE_CURRENT_SOURCE_DIR}/cli/types_reference.cpp)
  target_link_libraries(types_reference PRIVATE QaxDbg::QaxDbg qaxdbg_warnings)
  find_package(Threads REQUIRED)
  add_executable(locked_threads ${CMAKE_CURRENT_SOURCE_DIR}/cli/locked_threads.cpp)
  target_link_libraries(locked_threads PRIVATE QaxDbg::QaxDbg Threads::Threads qaxdbg_warnings)
  add_executable(unlocked_threads ${CMAKE_CURRENT_SOURCE_DIR}/cli/unlocked_threads.cpp)
  target_link_libraries(unlocked_threads PRIVATE QaxDbg::QaxDbg Threads::Threads qaxdbg_warnings)

  # qaxdbg.exe runs the same cases under Wine, and pages on Wine's console;
  # the samples and the help text in docs/tool.md are checked on Linux, what Windows
  # alone gives the tool (group windows) under Wine.
  set(groups commands json dump exports pager captions scan follow compressed jobs scanjobs)
  set(wine)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(wine --wine ${CMAKE_CROSSCOMPILING_EMULATOR})
    list(APPEND groups windows)
    # A Windows program writing and rotating a log while qaxdbg.exe follows
    # it, the two in one Wine prefix (group follow).
    add_executable(follow_writer ${CMAKE_CURRENT_SOURCE_DIR}/windows/follow_writer.c)
    target_link_libraries(follow_writer PRIVATE qaxdbg_warnings)
    list(APPEND wine --follow-writer $<TARGET_FILE:follow_writer>)
  else()
    # The meter is tested on a Linux pseudo-terminal.
    list(APPEND groups samples guide progress schema)
  endif()
  # The JSON schemas' generator: the schema group compares its output with
  # docs/schema/ (a native build only; the cross builds validate against
  # the committed copies).
  set(schemas)
  if(TARGET make_schemas)
    set(schemas --make-schemas $<TARGET_FILE:make_schemas>)
  endif()
  foreach(group IN LISTS groups)
    add_test(NAME cli.${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/cli/run.py ${wine}
              --qaxdbg $<TARGET_FILE:qaxdbg> --reference $<TARGET_FILE:dump_reference>
              --print-reference $<TARGET_FILE:print_reference>
              --types-reference $<TARGET_FILE:types_reference> ${schemas}
              --locked-threads $<TARGET_FILE:locked_threads>
              --unlocked-threads $<TARGET_FILE:unlocked_threads>
              --source ${PROJECT_SOURCE_DIR} ${group})
    # 77: a part that needs a pseudo-terminal was skipped, none can be opened.
    set_tests_properties(cli.${group} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
  endforeach()

  if(NOT WIN32)
    add_test(NAME cli.install
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
              -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/cli-install
              -DMAN_PAGE=${CMAKE_INSTALL_MANDIR}/man1/qaxdbg.1
              -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DSKIP_RPATH=${CMAKE_SKIP_INSTALL_RPATH}
              -DDATADIR=${CMAKE_INSTALL_DATADIR} -DSCHEMA_DIR=${PROJECT_SOURCE_DIR}/docs/schema
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/install.cmake)
    set_tests_properties(cli.install PROPERTIES TIMEOUT 300)
  endif()
endif()
