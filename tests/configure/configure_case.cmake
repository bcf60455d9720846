# Configures the project afresh in WORK_DIR with ARGS (joined with "|") and
# checks the outcome: EXPECT_SUCCESS (ON or OFF), EXPECT_OUTPUT (a regular
# expression the configure output must match, optional) and EXPECT_CACHE
# ("NAME=VALUE" the new cache must hold, optional).
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DARGS=a|b -DEXPECT_SUCCESS=ON -P configure_case.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(SOURCE_DIR WORK_DIR EXPECT_SUCCESS)
string(REPLACE "|" ";" ARGS "${ARGS}")

file(REMOVE_RECURSE "${WORK_DIR}")
# A bare environment: no build type or generator chosen by the caller's shell.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=CMAKE_BUILD_TYPE --unset=CMAKE_GENERATOR
          "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" ${ARGS}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(output "${out}${err}")

if(EXPECT_SUCCESS AND NOT result EQUAL 0)
  message(FATAL_ERROR "configuring failed (${result}):\n${output}")
elseif(NOT EXPECT_SUCCESS AND result EQUAL 0)
  message(FATAL_ERROR "configuring succeeded, but should have failed:\n${output}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT output MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "the configure output does not say '${EXPECT_OUTPUT}':\n${output}")
endif()
if(DEFINED EXPECT_CACHE)
  string(REGEX MATCH "^([^=]+)=(.*)$" pair "${EXPECT_CACHE}")
  load_cache("${WORK_DIR}" READ_WITH_PREFIX cached_ ${CMAKE_MATCH_1})
  if(NOT cached_${CMAKE_MATCH_1} STREQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "${CMAKE_MATCH_1} is '${cached_${CMAKE_MATCH_1}}', expected '${CMAKE_MATCH_2}'")
  endif()
endif()
# Only the outcome matters; the tree is not built.
file(REMOVE_RECURSE "${WORK_DIR}")
