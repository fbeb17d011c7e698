# Reading the tables of a PE file (DLL or program) from `objdump -p`; included
# by the check scripts beside it.

# Runs objdump -p on file and stores its output in out_var.
function(pe_dump file out_var)
  execute_process(COMMAND ${OBJDUMP} -p ${file}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${file} failed: ${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The "ORDINAL NAME" lines of the export list as two parallel lists.
function(read_export_list list ordinals_var names_var)
  file(STRINGS ${list} lines REGEX "^[0-9]+ ")
  set(ordinals)
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9]+) ([A-Za-z_][A-Za-z0-9_]*)$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "${list}: not an \"ORDINAL NAME\" line: ${line}")
    endif()
    list(APPEND ordinals ${CMAKE_MATCH_1})
    list(APPEND names ${CMAKE_MATCH_2})
  endforeach()
  set(${ordinals_var} "${ordinals}" PARENT_SCOPE)
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()
