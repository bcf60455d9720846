# Configures msvc_consumer/ with a clang-cl toolchain against the install of
# this MinGW build in PREFIX, and fails unless
#  - a host of the C library configures, told why the C++ library is not for
#    it, and links the installed ostra_feature_manager_c.lib;
#  - a host of the C++ library fails to configure, naming the reason.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWORK_DIR=... -DTOOLCHAIN=clang-cl.cmake [-DCONFIG=...]
#         -P configure_msvc_consumer.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(BUILD_DIR PREFIX WORK_DIR TOOLCHAIN)

file(REMOVE_RECURSE "${PREFIX}" "${WORK_DIR}")
set(args --prefix "${PREFIX}")
if(CONFIG)
  list(APPEND args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${args} RESULT_VARIABLE result
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot install into ${PREFIX}: ${err}")
endif()

# configure(NAME ARGS...): sets `result` and `output`.
macro(configure name)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/msvc_consumer" -B "${WORK_DIR}/${name}"
            "--toolchain=${TOOLCHAIN}" "-DCMAKE_PREFIX_PATH=${PREFIX}" ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
endmacro()

set(reason "ostra::feature_manager is for MinGW hosts only")
configure(c_only)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a C host of an MSVC-style toolchain does not configure:\n${output}")
endif()
string(FIND "${output}" "${reason}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configuring did not say '${reason}':\n${output}")
endif()
file(READ "${WORK_DIR}/c_only/c_import_library.txt" linked)
if(NOT linked STREQUAL "${PREFIX}/lib/ostra_feature_manager_c.lib")
  message(FATAL_ERROR "the C host links ${linked}, not the MSVC-style import library")
endif()

configure(with_cxx -DOSTRA_LINK_CXX=ON)
if(result EQUAL 0)
  message(FATAL_ERROR "a C++ host of an MSVC-style toolchain configured against the MinGW "
                      "C++ library:\n${output}")
endif()
foreach(expected "${reason}" "ostra::feature_manager_needs_a_MinGW_host")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the failure does not say '${expected}':\n${output}")
  endif()
endforeach()
message(STATUS "an MSVC-style host gets the C library's .lib, and the C++ library's refusal with its reason")
