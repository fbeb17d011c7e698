# Each Linux library exports exactly the names of its list: libQaxDbg.so those
# of src/exports.txt, libQaxPlatform.so those of src/platform/exports.txt.
if(NOT WIN32)
  add_test(NAME abi.linux_exports
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:QaxDbg> -DLIST=${QAXDBG_EXPORT_LIST}
            -DNM=${CMAKE_NM} -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_elf_exports.cmake)
  add_test(NAME abi.linux_platform_exports
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:QaxPlatform> -DLIST=${QAXPLATFORM_EXPORT_LIST}
            -DNM=${CMAKE_NM} -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_elf_exports.cmake)
endif()
