# The DLL imports from system DLLs only, and writes through msvcrt's own
# formatted output:
# - its import table names KERNEL32.dll, ADVAPI32.dll and msvcrt.dll, nothing
#   else (no compiler runtime DLL, no other C runtime);
# - it takes vfprintf and _vsnprintf from msvcrt.dll;
# - of the library's own objects (OBJECT_LIST: a file naming the core archive
#   and the DLL's objects, one a line) only the output primitives (PRIMITIVES, the object name) call a
#   printf-family or other stdio output function, and they call no function
#   of mingw-w64's own printf family.
# With -DCRT=ucrt (the Universal CRT build) the C runtime is the UCRT's
# api-ms-win-crt-* sets instead, the formatted output its
# __stdio_common_vfprintf and __stdio_common_vsprintf from the stdio set.
#   cmake -DOBJDUMP=... -DNM=... -DLIBRARY=QaxDbg.dll -DOBJECT_LIST=objects.txt
#         -DPRIMITIVES=output.c.obj [-DCRT=msvcrt|ucrt]
#         -P check_pe_imports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_tables.cmake)
pe_dump(${LIBRARY} dump)

if(CRT STREQUAL "ucrt")
  set(crt_dll_pattern "^api-ms-win-crt-[a-z]+-l1-1-0\\.dll$")
  set(output_dll api-ms-win-crt-stdio-l1-1-0.dll)
  set(output_functions __stdio_common_vfprintf __stdio_common_vsprintf)
else()
  set(crt_dll_pattern "^msvcrt\\.dll$")
  set(output_dll msvcrt.dll)
  set(output_functions vfprintf _vsnprintf)
endif()
set(allowed kernel32.dll advapi32.dll)
string(REGEX MATCHALL "\n\tDLL Name: [^\n]+" dll_lines "${dump}")
set(dlls)
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "^\n\tDLL Name: " "" dll "${line}")
  list(APPEND dlls ${dll})
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST allowed AND NOT lower MATCHES "${crt_dll_pattern}")
    message(FATAL_ERROR "${LIBRARY} imports ${dll}; only KERNEL32, ADVAPI32 and ${output_dll}'s C runtime are allowed")
  endif()
endforeach()
if(NOT dlls)
  message(FATAL_ERROR "no import table found in ${LIBRARY}")
endif()

# The output DLL's block: its member names, one per line, up to the blank line.
string(REPLACE "." "\\." output_dll_pattern "${output_dll}")
string(REGEX MATCH "\n\tDLL Name: ${output_dll_pattern}\n[^\n]*\n(\t[^\n]+\n)*" crt_block "${dump}")
foreach(function IN LISTS output_functions)
  if(NOT crt_block MATCHES "[ \t]${function}\n")
    message(FATAL_ERROR "${LIBRARY} does not take ${function} from ${output_dll}")
  endif()
endforeach()

file(STRINGS ${OBJECT_LIST} objects)
execute_process(COMMAND ${NM} -u -A ${objects}
  OUTPUT_VARIABLE undefined ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed: ${err}")
endif()
string(REPLACE "\n" ";" undefined "${undefined}")
set(output_symbol "printf|^(__imp_)?_*(fputs|fputc|putc|putchar|puts|fwrite|fputws|fputwc|putwc|putwchar|_putws)$")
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
  elseif(symbol MATCHES "${output_symbol}" AND NOT symbol MATCHES "^_?qax_")
    message(FATAL_ERROR "${object} calls ${symbol}: the library writes only through its output primitives")
  endif()
endforeach()

list(JOIN dlls ", " imported)
message(STATUS "${LIBRARY} imports ${imported}; its output goes through ${output_dll}")
