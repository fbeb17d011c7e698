# Hardening checks: the fuzz targets' seed corpus and the inputs of past
# faults replayed as tests (in every build, the sanitizer builds included),
# and qaxdbg run on bad input and on failing output. Linux only: they use
# the stand-in layer and POSIX file behaviour.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
  foreach(name IN LISTS QAXDBG_FUZZ_TARGETS)
    add_executable(replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    qaxdbg_fuzz_program(replay_${name} ${name})
    # Globbed so that a newly added regression input is picked up by the next build.
    file(GLOB inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}/*
                                       ${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}/*)
    add_test(NAME fuzz.replay.${name} COMMAND replay_${name} ${inputs})
  endforeach()
endif()

# qaxdbg on bad input and failing output, by a Python script (standard
# library only) that makes its big inputs at run time.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND TARGET qaxdbg)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  foreach(group write_error bad_input bad_reg)
    add_test(NAME hardening.qaxdbg.${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/hardening/qaxdbg_hardening.py
              --qaxdbg $<TARGET_FILE:qaxdbg> --examples ${PROJECT_SOURCE_DIR}/examples ${group})
    set_tests_properties(hardening.qaxdbg.${group} PROPERTIES TIMEOUT 900)
  endforeach()
endif()
