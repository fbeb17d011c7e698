# The fuzz targets, one source fuzz/<name>.cpp each, with a seed corpus in
# fuzz/corpus/<name>/ and the inputs of past faults in fuzz/regressions/<name>/.
# The fuzz preset builds them as libFuzzer programs (fuzz/CMakeLists.txt);
# every other build replays their corpus and regressions as tests
# (tests/hardening.cmake).
set(QAXDBG_FUZZ_TARGETS dump hex_text print reg_import scan seams text_source)

# Adds the target's source and libraries to the program: the exported
# functions and the core linked in (a sanitized libQaxDbg.so cannot be linked
# by clang: the sanitizer runtimes live in the program), the tool's input
# readers and log scanner, and the Linux stand-in.
function(qaxdbg_fuzz_program program name)
  target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${program} PRIVATE qaxdbg_api qaxdbg_input qaxdbg_scan QaxDbg::Platform
                                           qaxdbg_warnings)
endfunction()
