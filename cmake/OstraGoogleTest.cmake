# Provides GTest::gtest and GTest::gtest_main for the test suite, and sets
# OSTRA_GOOGLETEST_FOUND to say whether it could.
#
# A native build uses the installed GoogleTest. A cross build cannot: the
# installed libraries were compiled for the build machine. It compiles
# GoogleTest from source (OSTRA_GOOGLETEST_SOURCE_DIR) with the cross
# compiler instead, as does a native build that finds no installed copy.

set(OSTRA_GOOGLETEST_FOUND TRUE)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()

if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gtest_main)
  set(gtest_sources "${OSTRA_GOOGLETEST_SOURCE_DIR}/googletest")
  if(NOT EXISTS "${gtest_sources}/CMakeLists.txt")
    set(OSTRA_GOOGLETEST_FOUND FALSE)
    unset(gtest_sources)
    return()
  endif()
  message(STATUS "Building GoogleTest from ${OSTRA_GOOGLETEST_SOURCE_DIR}")
  # Only the test programs link it: static, never installed.
  set(BUILD_SHARED_LIBS OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory("${gtest_sources}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest names its targets GTest:: itself since 1.11; older sources do not.
  foreach(target gtest gtest_main)
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
    # Its warnings are not ours to fix.
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  endforeach()
  unset(gtest_sources)

  # A find_package(GTest) elsewhere in the tree finds these targets rather
  # than the build machine's libraries.
  set(package_dir "${PROJECT_BINARY_DIR}/googletest-package")
  file(WRITE "${package_dir}/GTestConfig.cmake"
       "# GoogleTest compiled in this build tree; GTest::gtest and GTest::gtest_main exist.\n")
  get_target_property(gtest_version gtest VERSION)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file("${package_dir}/GTestConfigVersion.cmake"
                                   VERSION "${gtest_version}" COMPATIBILITY AnyNewerVersion)
  set(GTest_DIR "${package_dir}" CACHE PATH "The GoogleTest package of this build" FORCE)
  unset(package_dir)
  unset(gtest_version)
endif()
