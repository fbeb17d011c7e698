# Compares the dynamic symbols that LIBRARY defines with the names of LIST
# ("ORDINAL NAME" or "NAME" lines): every defined symbol of any kind (code,
# data, weak, GNU unique) counts, only the version node itself does not.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(actual)
foreach(line IN LISTS nm_lines)
  # "ADDRESS TYPE NAME[@@VERSION]"; the version node is type A.
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^@ ]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL "A")
      list(APPEND actual ${CMAKE_MATCH_2})
    endif()
  endif()
endforeach()
file(STRINGS ${LIST} expected REGEX "^([0-9]+ )?[A-Za-z_][A-Za-z0-9_]*$")
list(TRANSFORM expected REPLACE "^[0-9]+ " "")
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "exports differ\n  built:    ${actual}\n  expected: ${expected}")
endif()
list(LENGTH actual count)
message(STATUS "${count} exports match ${LIST}")
