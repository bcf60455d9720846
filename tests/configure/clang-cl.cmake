# A toolchain of Microsoft's kind for 64-bit Windows: clang-cl with lld-link
# and llvm-lib, as a host developer using clang-cl or MSVC would configure
# the project. There is no Windows SDK on the build machine, so this serves
# to configure only: the compiler checks compile static libraries and link
# nothing.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

find_program(CMAKE_C_COMPILER NAMES clang-cl clang-cl-14 PATHS /usr/lib/llvm-14/bin REQUIRED)
set(CMAKE_CXX_COMPILER "${CMAKE_C_COMPILER}")
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 PATHS /usr/lib/llvm-14/bin REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib llvm-lib-14 PATHS /usr/lib/llvm-14/bin REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14 PATHS /usr/lib/llvm-14/bin)
find_program(CMAKE_MT NAMES llvm-mt llvm-mt-14 PATHS /usr/lib/llvm-14/bin)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Boost is header-only here and its headers do not depend on the target.
set(Boost_NO_BOOST_CMAKE ON)
set(OSTRA_HOST_BOOST_HEADERS "/usr/include/boost"
    CACHE PATH "The host's Boost header directory (the one holding version.hpp)")
get_filename_component(Boost_INCLUDE_DIR "${OSTRA_HOST_BOOST_HEADERS}" DIRECTORY CACHE)
