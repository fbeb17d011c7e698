# The warnings of every target, in C and C++. QAXDBG_WERROR makes them errors:
# on in the project's presets and CI, off for a plain configure, so that a
# newer compiler's new warnings cannot stop a user's build.
option(QAXDBG_WERROR "Treat compiler warnings as errors" OFF)
add_library(qaxdbg_warnings INTERFACE)
target_compile_options(qaxdbg_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wformat=2 $<$<BOOL:${QAXDBG_WERROR}>:-Werror>)
