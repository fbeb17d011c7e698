# CPack's project configuration (CPACK_PROJECT_CONFIG_FILE) for the Windows
# archives: the time of everything dated in them is SOURCE_DATE_EPOCH. CPack
# takes it for the entries' times; strip and objcopy, which CPack's install
# runs, for the PE time stamps (they write the current time otherwise). When
# it is not set, it is the last commit's time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_QAXDBG_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _rc ERROR_QUIET)
  if(_rc EQUAL 0 AND _epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
  endif()
endif()
