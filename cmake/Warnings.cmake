# Warnings are errors, in C and C++, on every build.
add_library(qaxdbg_warnings INTERFACE)
target_compile_options(qaxdbg_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wformat=2 -Werror)
