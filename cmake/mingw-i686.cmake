# Cross build for 32-bit Windows (g++-mingw-w64-i686): cmake --preset windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
