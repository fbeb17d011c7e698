# qaxdbg_tool_tests: the qaxdbg tool's output paths as functions, dump blocks
# against fDumpData and the JSON writer against the text of a nlohmann-json
# document, with the exported functions linked in beside them.
if(TARGET qaxdbg_tool_parts AND NOT WIN32)
  add_executable(qaxdbg_tool_tests
    tool/dump_blocks_test.cpp
    tool/json_writer_test.cpp)
  target_link_libraries(qaxdbg_tool_tests PRIVATE qaxdbg_tool_parts qaxdbg_api
                                                  qaxdbg_test_support qaxdbg_record_json
                                                  GTest::gtest_main qaxdbg_warnings)
  gtest_discover_tests(qaxdbg_tool_tests ${discovery} PROPERTIES TIMEOUT ${case_timeout})
endif()
