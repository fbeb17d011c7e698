# The DLL imports from system DLLs only, and writes through msvcrt's own
# formatted output:
# - its import table names KERNEL32.dll, ADVAPI32.dll and msvcrt.dll, nothing
#   else (no compiler runtime DLL, no other C runtime);
# - it takes vfprintf and _vsnprintf from msvcrt.dll;
# - of the library's own objects (OBJECT_LIST: a file naming the core archive
#   and the DLL's objects, one a line) only the output primitives (PRIMITIVES, the object name) call a
#   printf-family or other stdio output function, and they call no function
#   of mingw-w64's own printf family.
#   cmake -DOBJDUMP=... -DNM=... -DLIBRARY=QaxDbg.dll -DOBJECT_LIST=objects.txt
#         -DPRIMITIVES=output.c.obj
#         -P check_pe_imports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_tables.cmake)
pe_dump(${LIBRARY} dump)

set(allowed kernel32.dll advapi32.dll msvcrt.dll)
string(REGEX MATCHALL "\n\tDLL Name: [^\n]+" dll_lines "${dump}")
set(dlls)
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "^\n\tDLL Name: " "" dll "${line}")
  list(APPEND dlls ${dll})
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST allowed)
    message(FATAL_ERROR "${LIBRARY} imports ${dll}; only KERNEL32, ADVAPI32 and msvcrt are allowed")
  endif()
endforeach()
if(NOT dlls)
  message(FATAL_ERROR "no import table found in ${LIBRARY}")
endif()

# The msvcrt.dll block: its member names, one per line, up to the blank line.
string(REGEX MATCH "\n\tDLL Name: msvcrt\\.dll\n[^\n]*\n(\t[^\n]+\n)*" msvcrt_block "${dump}")
foreach(function vfprintf _vsnprintf)
  if(NOT msvcrt_block MATCHES "[ \t]${function}\n")
    message(FATAL_ERROR "${LIBRARY} does not take ${function} from msvcrt.dll")
  endif()
endforeach()

file(STRINGS ${OBJECT_LIST} objects)
execute_process(COMMAND ${NM} -u -A ${objects}
  OUTPUT_VARIABLE undefined ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed: ${err}")
endif()
string(REPLACE "\n" ";" undefined "${undefined}")
set(output_symbol "printf|^(__imp_)?_+(fputs|fputc|putc|putchar|puts|fwrite|fputws|fputwc|putwc|putwchar|_putws)$")
foreach(line IN LISTS undefined)
  if(NOT line MATCHES "^(.*):[ \t]+U ([^ ]+)$")
    continue()
  endif()
  set(object "${CMAKE_MATCH_1}")
  set(symbol "${CMAKE_MATCH_2}")
  if(object MATCHES "(^|[:/])${PRIMITIVES}$")
    if(symbol MATCHES "mingw")
      message(FATAL_ERROR "the output primitives call ${symbol}, not msvcrt's own formatted output")
    endif()
  elseif(symbol MATCHES "${output_symbol}" AND NOT symbol MATCHES "^_qax_")
    message(FATAL_ERROR "${object} calls ${symbol}: the library writes only through its output primitives")
  endif()
endforeach()

list(JOIN dlls ", " imported)
message(STATUS "${LIBRARY} imports ${imported}; its output goes through msvcrt's vfprintf")
