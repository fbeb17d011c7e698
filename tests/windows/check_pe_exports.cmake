# The DLL's export table holds exactly the names of LIST, each at its ordinal,
# under the DLL's own name; and the list's ordinals follow the byte order of
# its names.
#   cmake -DOBJDUMP=... -DLIBRARY=QaxDbg.dll -DLIST=src/exports.txt -P check_pe_exports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_tables.cmake)
pe_dump(${LIBRARY} dump)
read_export_list(${LIST} expected_ordinals expected_names)

if(NOT dump MATCHES "\nName[ \t]+[0-9a-fA-F]+ QaxDbg\\.dll\n")
  message(FATAL_ERROR "the export table does not name the library QaxDbg.dll")
endif()
if(NOT dump MATCHES "\nOrdinal Base[ \t]+([0-9]+)\n")
  message(FATAL_ERROR "no export table in ${LIBRARY}")
endif()
set(base ${CMAKE_MATCH_1})

# "[Ordinal/Name Pointer] Table": one line per name. Older objdumps give the
# ordinal less the base ("[   3] Name"), newer ones add the ordinal itself
# ("[   3] +base[   4] Name").
string(REGEX MATCH "\n\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t[^\n]*\n)*" table "${dump}")
string(REPLACE "\n" ";" table_lines "${table}")
set(actual)
foreach(line IN LISTS table_lines)
  if(line MATCHES "^\t\\[ *([0-9]+)\\] \\+base\\[ *([0-9]+)\\] ([^ ]+)$")
    list(APPEND actual "${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
  elseif(line MATCHES "^\t\\[ *([0-9]+)\\] ([^ ]+)$")
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
    list(APPEND actual "${ordinal} ${CMAKE_MATCH_2}")
  endif()
endforeach()

set(expected)
foreach(ordinal name IN ZIP_LISTS expected_ordinals expected_names)
  list(APPEND expected "${ordinal} ${name}")
endforeach()
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  list(JOIN actual "\n    " built)
  list(JOIN expected "\n    " listed)
  message(FATAL_ERROR "exports differ from ${LIST}\n  built:\n    ${built}\n  listed:\n    ${listed}")
endif()

# Ordinals rise with the names in byte order (upper case before lower case).
set(sorted_names ${expected_names})
list(SORT sorted_names COMPARE STRING CASE SENSITIVE)
set(previous 0)
foreach(name IN LISTS sorted_names)
  list(FIND expected_names ${name} index)
  list(GET expected_ordinals ${index} ordinal)
  if(NOT ordinal GREATER previous)
    message(FATAL_ERROR "${LIST}: ${name} has ordinal ${ordinal}, not above the names before it")
  endif()
  set(previous ${ordinal})
endforeach()

list(LENGTH actual count)
message(STATUS "${count} exports of ${LIBRARY} match ${LIST}, names and ordinals")
