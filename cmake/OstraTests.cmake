# How the test suite registers its tests with CTest.
include_guard(GLOBAL)
include(GoogleTest)

# ostra_gtest_program(TARGET [LABELS LABEL...]): registers the GoogleTest
# program TARGET, its tests carrying LABELS. Natively each case is a test of
# its own, found by listing the program when CTest starts. Under an emulator
# (Wine) a process takes most of a second to start, so the program runs
# once, as the one test TARGET, whose output names every case and, on
# failure, the cases that failed.
function(ostra_gtest_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${target} COMMAND ${target})
    if(arg_LABELS)
      set_property(TEST ${target} PROPERTY LABELS ${arg_LABELS})
    endif()
  elseif(arg_LABELS)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${arg_LABELS}")
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# ostra_build_system_tests(TEST...): gives the label "build" to tests of the
# build itself, which configure, build or install a project, compile a
# public header as a host would, or read the export, import and version
# tables of what the build made. They take most
# of a test run's time and change only with the build description, so the
# everyday test presets leave them out; the linux-build and windows-build
# presets, and CI's two build legs (15-linux-build, 25-windows-build), run
# them. Call it in the directory that adds the tests.
function(ostra_build_system_tests)
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS build)
endfunction()
