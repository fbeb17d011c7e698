# The fuzz targets, one source fuzz/<name>.cpp each, with a seed corpus in
# fuzz/corpus/<name>/ and the inputs of past faults in fuzz/regressions/<name>/.
# The fuzz preset builds them as libFuzzer programs (fuzz/CMakeLists.txt);
# every other build replays their corpus and regressions as tests
# (tests/hardening.cmake).
set(QAXDBG_FUZZ_TARGETS dump hex_text print reg_import scan)

# Exported wrappers a target calls, compiled into it: a sanitized libQaxDbg.so
# cannot be linked by clang (the sanitizer runtimes live in the program).
set(QAXDBG_FUZZ_SOURCES_dump ${PROJECT_SOURCE_DIR}/src/dump/api.cpp)

# Adds the target's sources and libraries to the program fuzz_target.
function(qaxdbg_fuzz_program program name)
  target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp
                                    ${QAXDBG_FUZZ_SOURCES_${name}})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${program} PRIVATE qaxdbg_core QaxDbg::Platform qaxdbg_warnings)
endfunction()
