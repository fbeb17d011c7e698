# The library exports exactly the names of src/exports.txt.
if(NOT WIN32)
  add_test(NAME abi.linux_exports
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:QaxDbg> -DLIST=${QAXDBG_EXPORT_LIST}
            -DNM=${CMAKE_NM} -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_elf_exports.cmake)
endif()
