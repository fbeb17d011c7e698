# The qaxdbg tool's output paths as functions: dump blocks against fDumpData,
# the JSON writer against the text of a nlohmann-json document.
if(TARGET qaxdbg_tool_parts)
  find_package(nlohmann_json 3 CONFIG REQUIRED)
  file(GLOB tool_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tool/*.cpp)
  add_executable(qaxdbg_tool_tests ${tool_test_sources}
                                   ${CMAKE_CURRENT_SOURCE_DIR}/support/capture.cpp)
  target_include_directories(qaxdbg_tool_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qaxdbg_tool_tests PRIVATE qaxdbg_tool_parts QaxDbg::QaxDbg
                                                  nlohmann_json::nlohmann_json GTest::gtest_main
                                                  qaxdbg_warnings)
  gtest_discover_tests(qaxdbg_tool_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
