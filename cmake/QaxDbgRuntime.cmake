# Part of the CMake package of the Windows archives: points QaxDbg::QaxDbg at
# the DLL of the consumer's own C runtime. A program's FILE objects belong to
# its C runtime, and the library writes to them through that runtime, so a
# program built for the Universal CRT needs bin/ucrt/QaxDbg.dll and one built
# for msvcrt.dll needs bin/QaxDbg.dll (both share lib/libQaxDbg.dll.a).
#
# The runtime is the compiler's: the UCRT if the consumer's C (or C++)
# compiler defines _UCRT with its headers (UCRT toolchains of mingw-w64 do;
# Debian's mingw-w64 with -D_UCRT and its UCRT specs) or is Microsoft's;
# msvcrt.dll otherwise. QAXDBG_CRT=msvcrt|ucrt states it where the compiler
# cannot be asked, and must agree with the compiler where it can.
get_property(_qaxdbg_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
set(_qaxdbg_language)
if("C" IN_LIST _qaxdbg_languages)
  set(_qaxdbg_language C)
elseif("CXX" IN_LIST _qaxdbg_languages)
  set(_qaxdbg_language CXX)
endif()

set(_qaxdbg_compiler_crt)
if(_qaxdbg_language)
  if(CMAKE_${_qaxdbg_language}_COMPILER_ID STREQUAL "MSVC"
     OR CMAKE_${_qaxdbg_language}_SIMULATE_ID STREQUAL "MSVC")
    set(_qaxdbg_compiler_crt ucrt)
  else()
    include(CheckSourceCompiles)
    set(CMAKE_REQUIRED_QUIET ON)
    check_source_compiles(${_qaxdbg_language} [[
#include <stddef.h>
#ifndef _UCRT
#error the C runtime is msvcrt.dll
#endif
int main(void) { return 0; }
]] QAXDBG_COMPILER_UCRT)
    unset(CMAKE_REQUIRED_QUIET)
    if(QAXDBG_COMPILER_UCRT)
      set(_qaxdbg_compiler_crt ucrt)
    else()
      set(_qaxdbg_compiler_crt msvcrt)
    endif()
  endif()
endif()

set(QAXDBG_CRT "" CACHE STRING
    "C runtime of the program, and so of QaxDbg.dll: msvcrt or ucrt (empty: the compiler's)")
set_property(CACHE QAXDBG_CRT PROPERTY STRINGS "" msvcrt ucrt)
if(QAXDBG_CRT STREQUAL "")
  if(NOT _qaxdbg_compiler_crt)
    set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE)
    set(${CMAKE_FIND_PACKAGE_NAME}_NOT_FOUND_MESSAGE
        "QaxDbg: no C or C++ compiler to tell the C runtime by: enable C or CXX before find_package(QaxDbg), or set QAXDBG_CRT to msvcrt or ucrt")
    return()
  endif()
  set(_qaxdbg_crt ${_qaxdbg_compiler_crt})
elseif(NOT QAXDBG_CRT MATCHES "^(msvcrt|ucrt)$")
  message(FATAL_ERROR "QaxDbg: QAXDBG_CRT is '${QAXDBG_CRT}'; it must be msvcrt or ucrt")
elseif(_qaxdbg_compiler_crt AND NOT QAXDBG_CRT STREQUAL _qaxdbg_compiler_crt)
  if(_qaxdbg_compiler_crt STREQUAL "ucrt")
    set(_qaxdbg_why "defines _UCRT: its programs use the Universal CRT")
  else()
    set(_qaxdbg_why "does not define _UCRT: its programs use msvcrt.dll")
  endif()
  message(FATAL_ERROR
    "QaxDbg: QAXDBG_CRT is ${QAXDBG_CRT}, but the ${_qaxdbg_language} compiler "
    "${CMAKE_${_qaxdbg_language}_COMPILER} ${_qaxdbg_why}. The library writes to the "
    "program's FILE objects through its own C runtime, so the DLL must be of the program's "
    "runtime; with the other one the program hangs or prints nothing. Leave QAXDBG_CRT empty to take the compiler's "
    "runtime (${_qaxdbg_compiler_crt}), or build with a compiler for ${QAXDBG_CRT}.")
else()
  set(_qaxdbg_crt ${QAXDBG_CRT})
endif()

# The target remembers its runtime: a second find_package(QaxDbg) in the same
# directory finds it made already.
get_target_property(_qaxdbg_done QaxDbg::QaxDbg QAXDBG_CRT)
if(_qaxdbg_done AND NOT _qaxdbg_done STREQUAL _qaxdbg_crt)
  message(FATAL_ERROR "QaxDbg: QaxDbg::QaxDbg was found for ${_qaxdbg_done} already, not ${_qaxdbg_crt}")
endif()
if(_qaxdbg_crt STREQUAL "ucrt" AND NOT _qaxdbg_done)
  get_target_property(_qaxdbg_configurations QaxDbg::QaxDbg IMPORTED_CONFIGURATIONS)
  foreach(_qaxdbg_configuration IN LISTS _qaxdbg_configurations)
    get_target_property(_qaxdbg_dll QaxDbg::QaxDbg IMPORTED_LOCATION_${_qaxdbg_configuration})
    get_filename_component(_qaxdbg_dir "${_qaxdbg_dll}" DIRECTORY)
    get_filename_component(_qaxdbg_name "${_qaxdbg_dll}" NAME)
    set(_qaxdbg_dll "${_qaxdbg_dir}/ucrt/${_qaxdbg_name}")
    if(NOT EXISTS "${_qaxdbg_dll}")
      set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE)
      set(${CMAKE_FIND_PACKAGE_NAME}_NOT_FOUND_MESSAGE
          "QaxDbg: the program's C runtime is the UCRT, and there is no ${_qaxdbg_dll}")
      return()
    endif()
    set_target_properties(QaxDbg::QaxDbg PROPERTIES
      IMPORTED_LOCATION_${_qaxdbg_configuration} "${_qaxdbg_dll}")
  endforeach()
endif()
set_target_properties(QaxDbg::QaxDbg PROPERTIES QAXDBG_CRT ${_qaxdbg_crt})
if(NOT ${CMAKE_FIND_PACKAGE_NAME}_FIND_QUIETLY)
  get_target_property(_qaxdbg_dll QaxDbg::QaxDbg LOCATION)
  message(STATUS "QaxDbg: C runtime ${_qaxdbg_crt}, ${_qaxdbg_dll}")
endif()
