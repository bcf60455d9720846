# Cross-compiles for 64-bit Windows with the MinGW-w64 GCC of a Debian host
# (packages g++-mingw-w64-x86-64-posix for the compiler, wine64 for running
# what it builds):
#
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64.cmake
#
# The "posix" flavour of the compiler is the one whose standard library has
# std::thread and std::mutex. Programs and DLLs built here run under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR, so CTest runs the test suite as on
# Linux.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTRA_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${OSTRA_MINGW_TRIPLET}-gcc-posix ${OSTRA_MINGW_TRIPLET}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${OSTRA_MINGW_TRIPLET}-g++-posix ${OSTRA_MINGW_TRIPLET}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${OSTRA_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the MinGW-w64 sysroot (and from
# any root the caller adds, such as a prefix holding Windows builds of other
# libraries), never from the host's own directories; programs (build tools)
# come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${OSTRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost is used header-only, and its headers do not depend on the target, so
# the host's copy serves. Its parent directory holds the host's C library and
# standard headers too, which must never reach the cross compiler, so the
# build tree gets a directory that holds nothing but a link to the Boost
# headers, and FindBoost is pointed there.
set(OSTRA_HOST_BOOST_HEADERS "/usr/include/boost"
    CACHE PATH "The host's Boost header directory (the one holding version.hpp)")
if(NOT CMAKE_IN_TRY_COMPILE AND NOT DEFINED Boost_INCLUDE_DIR)
  set(boost_root "${CMAKE_BINARY_DIR}/boost-headers")
  if(NOT EXISTS "${boost_root}/boost/version.hpp")
    file(MAKE_DIRECTORY "${boost_root}")
    file(CREATE_LINK "${OSTRA_HOST_BOOST_HEADERS}" "${boost_root}/boost" SYMBOLIC)
  endif()
  set(Boost_INCLUDE_DIR "${boost_root}" CACHE PATH "Boost headers, and nothing else")
  unset(boost_root)
endif()
# Debian's BoostConfig.cmake describes the host's libraries; skip it.
set(Boost_NO_BOOST_CMAKE ON)

# Wine runs what the cross compiler builds: try_run and CTest go through it.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(OSTRA_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_CACHE)
  if(OSTRA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTRA_WINE}")
  endif()
endif()
