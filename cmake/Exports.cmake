# Export lists, one name a line: "ORDINAL NAME" for the library, whose Windows
# build gives each export its ordinal (src/exports.txt), "NAME" for the Linux
# stand-in (src/platform/exports.txt). Each list is the source of its
# library's ELF version script; the library's list also of the Windows
# module-definition file and of a table for the tests.

# The names of an export list, in its order.
function(qaxdbg_read_exports list out_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} names REGEX "^([0-9]+ )?[A-Za-z_][A-Za-z0-9_]*$")
  list(TRANSFORM names REPLACE "^[0-9]+ " "")
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# Links target with a version script made from list: the names in version
# node, everything else local.
function(qaxdbg_apply_version_script target list node)
  qaxdbg_read_exports(${list} names)
  set(map "${node} {\n  global:\n")
  foreach(name IN LISTS names)
    string(APPEND map "    ${name};\n")
  endforeach()
  string(APPEND map "  local:\n    *;\n};\n")
  set(map_file ${PROJECT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${map}")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map_file})
endfunction()

set(QAXDBG_EXPORT_LIST ${PROJECT_SOURCE_DIR}/src/exports.txt)
file(STRINGS ${QAXDBG_EXPORT_LIST} _export_lines REGEX "^[0-9]+ [A-Za-z_][A-Za-z0-9_]*$")
set(_def_lines)
set(_table_lines)
foreach(line IN LISTS _export_lines)
  string(REGEX REPLACE "^([0-9]+) (.*)$" "\\1;\\2" pair "${line}")
  list(GET pair 0 ordinal)
  list(GET pair 1 name)
  string(APPEND _def_lines "    ${name} @${ordinal}\n")
  string(APPEND _table_lines "    {${ordinal}, \"${name}\"},\n")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/QaxDbg.def
     CONTENT "LIBRARY QaxDbg.dll\nEXPORTS\n${_def_lines}")
# The same list as C++ initialisers {ordinal, "name"}, for tests that look the
# exports up at run time.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/qaxdbg_exports.inc CONTENT "${_table_lines}")

# The library's exports: its .def on Windows (the name QaxDbg.dll and each
# export's ordinal; cdecl names carry no decoration in it), its version script
# elsewhere.
function(qaxdbg_apply_exports target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/QaxDbg.def)
    set_target_properties(${target} PROPERTIES PREFIX "")
  else()
    qaxdbg_apply_version_script(${target} ${QAXDBG_EXPORT_LIST} QAXDBG_1)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()
