# The good variant of bad_row.cpp compiles; every bad variant fails.
string(REPLACE "|" ";" include_dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS include_dirs)
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${CXX} ${flags} ${SOURCE} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the good row does not compile:\n${err}")
endif()
foreach(variant BAD_MISSING_DECIMAL BAD_STRING_CONVERSION BAD_ARRAY_WITHOUT_INDEX
                BAD_SCALAR_AS_STATION)
  execute_process(COMMAND ${CXX} ${flags} -D${variant} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${variant} compiled, but its format must be rejected")
  endif()
endforeach()
