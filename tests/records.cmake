# The record printers' golden files are read from the source tree.
target_compile_definitions(qaxdbg_tests
                           PRIVATE QAXDBG_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
