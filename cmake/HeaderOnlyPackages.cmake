# CLI11 and nlohmann-json for a cross build. Both are header-only and their
# Debian packages install them for the build machine, whose CMake packages
# would put all of /usr/include on the target compiler's include path (and
# with it the build machine's C library headers). Instead the two header
# directories alone are linked into the build tree and given the targets that
# find_package would give: CLI11::CLI11 and nlohmann_json::nlohmann_json.
set(_headers ${PROJECT_BINARY_DIR}/host-headers)
foreach(entry "CLI11::CLI11;CLI/CLI.hpp" "nlohmann_json::nlohmann_json;nlohmann/json.hpp")
  list(GET entry 0 target)
  list(GET entry 1 header)
  get_filename_component(dir ${header} DIRECTORY)
  string(MAKE_C_IDENTIFIER "QAXDBG_HOST_${dir}" var)
  find_path(${var} ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "${header} not found in /usr/include: scripts/install-deps.sh installs it")
  endif()
  file(MAKE_DIRECTORY ${_headers})
  file(CREATE_LINK ${${var}}/${dir} ${_headers}/${dir} SYMBOLIC)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_headers})
  endif()
endforeach()
