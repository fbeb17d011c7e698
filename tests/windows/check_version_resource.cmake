# Each binary of FILES carries a version resource of VERSION (project()'s):
# its fixed part's file and product version MAJOR.MINOR.PATCH.0, and its
# FileVersion and ProductVersion strings VERSION, as llvm-readobj shows them.
#   cmake -DREADOBJ=llvm-readobj -DVERSION=1.2.3 "-DFILES=a.dll;b.exe" -P check_version_resource.cmake
cmake_minimum_required(VERSION 3.25)

# The hexadecimal of one byte, two upper-case digits.
function(byte_hex value out)
  math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(TOUPPER "${hex}" hex)
  string(LENGTH "${hex}" length)
  if(length LESS 2)
    set(hex "0${hex}")
  endif()
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# A string as UTF-16LE with its terminating null, in hexadecimal.
function(utf16_hex text out)
  string(HEX "${text}" ascii)
  string(TOUPPER "${ascii}" ascii)
  string(REGEX REPLACE "(..)" "\\100" hex "${ascii}")
  set(${out} "${hex}0000" PARENT_SCOPE)
endfunction()

string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
foreach(part major minor patch)
  byte_hex(${${part}} ${part}_hex)
endforeach()
# VS_FIXEDFILEINFO: signature, structure version, then the version as two
# little-endian DWORDs (MAJOR<<16|MINOR, PATCH<<16|0), for the file and the product.
set(version_words "${minor_hex}00${major_hex}000000${patch_hex}00")
set(fixed "BD04EFFE00000100${version_words}${version_words}")
utf16_hex("${VERSION}" version_text)

foreach(file IN LISTS FILES)
  if(file STREQUAL "")
    continue()
  endif()
  execute_process(COMMAND ${READOBJ} --coff-resources ${file}
    OUTPUT_VARIABLE dump ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READOBJ} --coff-resources ${file} failed: ${err}")
  endif()
  if(NOT dump MATCHES "Type: VERSIONINFO \\(ID 16\\)")
    message(FATAL_ERROR "${file} has no version resource:\n${dump}")
  endif()
  # The resource's bytes: the hexadecimal groups of its data lines.
  string(REGEX MATCHALL "\n *[0-9A-F]+: [0-9A-F ]+ \\|" lines "${dump}")
  set(bytes "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n *[0-9A-F]+: ([0-9A-F ]+) \\|$" "\\1" groups "${line}")
    string(REPLACE " " "" groups "${groups}")
    string(APPEND bytes "${groups}")
  endforeach()
  if(NOT bytes MATCHES "${fixed}")
    message(FATAL_ERROR "${file}: the fixed file and product version are not ${VERSION}.0")
  endif()
  foreach(key FileVersion ProductVersion)
    utf16_hex(${key} key_text)
    # The key, padding to a four-byte boundary, the value.
    if(NOT bytes MATCHES "${key_text}(0000)?${version_text}")
      message(FATAL_ERROR "${file}: ${key} is not ${VERSION}")
    endif()
  endforeach()
  message(STATUS "${file}: version ${VERSION}")
endforeach()
