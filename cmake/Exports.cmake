# The one export list, src/exports.txt ("ORDINAL NAME" lines), is the source
# of the ELF version script and of the Windows module-definition file.
set(QAXDBG_EXPORT_LIST ${PROJECT_SOURCE_DIR}/src/exports.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QAXDBG_EXPORT_LIST})

file(STRINGS ${QAXDBG_EXPORT_LIST} _export_lines REGEX "^[0-9]+ [A-Za-z_][A-Za-z0-9_]*$")
set(QAXDBG_EXPORT_NAMES)
set(_def_lines)
set(_table_lines)
foreach(line IN LISTS _export_lines)
  string(REGEX REPLACE "^([0-9]+) (.*)$" "\\1;\\2" pair "${line}")
  list(GET pair 0 ordinal)
  list(GET pair 1 name)
  list(APPEND QAXDBG_EXPORT_NAMES ${name})
  string(APPEND _def_lines "    ${name} @${ordinal}\n")
  string(APPEND _table_lines "    {${ordinal}, \"${name}\"},\n")
endforeach()

set(_map "QAXDBG_1 {\n  global:\n")
foreach(name IN LISTS QAXDBG_EXPORT_NAMES)
  string(APPEND _map "    ${name};\n")
endforeach()
string(APPEND _map "  local:\n    *;\n};\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/QaxDbg.map CONTENT "${_map}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/QaxDbg.def
     CONTENT "LIBRARY QaxDbg.dll\nEXPORTS\n${_def_lines}")
# The same list as C++ initialisers {ordinal, "name"}, for tests that look the
# exports up at run time.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/qaxdbg_exports.inc CONTENT "${_table_lines}")

function(qaxdbg_apply_exports target)
  if(WIN32)
    # The .def names the library QaxDbg.dll and gives each export its ordinal;
    # cdecl names carry no decoration in it.
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/QaxDbg.def)
    set_target_properties(${target} PROPERTIES PREFIX "")
  else()
    target_link_options(${target} PRIVATE
      "LINKER:--version-script=${PROJECT_BINARY_DIR}/QaxDbg.map" "LINKER:--no-undefined")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/QaxDbg.map)
  endif()
endfunction()
