# Cross build for 64-bit Windows (g++-mingw-w64-x86-64): cmake --preset windows64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
