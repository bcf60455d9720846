# Runs ostra-features once and compares its exit code and standard output
# (and standard error, where a golden file for it exists) with the golden
# files of the case.
#
#   cmake -DTOOL=<exe> -DDATA_DIR=<dir> -DCASE=<name> -DEXPECT_EXIT=<code>
#         [-DSTDIN=<file>] [-DPIPE=<file>] [-DOUTPUT=<file>] [-DVERSION=<x.y.z>]
#         "-DARGS=<arg;arg;...>" -P run_case.cmake
#
# STDIN gives the tool a file as its standard input, PIPE gives it the
# file's bytes through a pipe (from cat), and OUTPUT sends its standard
# output to a file such as /dev/full instead of comparing it.
#
# The tool runs in DATA_DIR, so documents are named relative to it and the
# output stays the same wherever the tree is checked out. With the
# environment variable OSTRA_UPDATE_GOLDEN set, the golden files are
# rewritten from the actual output instead.

cmake_minimum_required(VERSION 3.25)
set(golden "${DATA_DIR}/golden/${CASE}")
set(input_option)
if(DEFINED STDIN AND NOT STDIN STREQUAL "")
  set(input_option INPUT_FILE "${DATA_DIR}/${STDIN}")
endif()
set(feeder)
if(DEFINED PIPE AND NOT PIPE STREQUAL "")
  set(feeder COMMAND cat "${DATA_DIR}/${PIPE}")
endif()
set(actual_out "")
set(output_option OUTPUT_VARIABLE actual_out)
if(DEFINED OUTPUT AND NOT OUTPUT STREQUAL "")
  set(output_option OUTPUT_FILE "${OUTPUT}")
endif()
execute_process(
  ${feeder}
  COMMAND "${TOOL}" ${ARGS}
  WORKING_DIRECTORY "${DATA_DIR}" ${input_option} ${output_option}
  RESULT_VARIABLE actual_exit
  ERROR_VARIABLE actual_err)
# A pipeline reports the exit code of each of its commands.
list(GET actual_exit -1 actual_exit)
# The tool's version, where its output states it (SARIF's driver), stands
# as "@VERSION@" in the golden files, so a release changes none of them.
if(DEFINED VERSION AND NOT VERSION STREQUAL "")
  string(REPLACE "\"${VERSION}\"" "\"@VERSION@\"" actual_out "${actual_out}")
endif()

if(DEFINED ENV{OSTRA_UPDATE_GOLDEN})
  file(WRITE "${golden}.out" "${actual_out}")
  if(NOT actual_err STREQUAL "")
    file(WRITE "${golden}.err" "${actual_err}")
  else()
    file(REMOVE "${golden}.err")
  endif()
  message(STATUS "updated ${golden}.out (exit ${actual_exit})")
  if(NOT actual_exit STREQUAL EXPECT_EXIT)
    message(FATAL_ERROR "exit code ${actual_exit}, expected ${EXPECT_EXIT}")
  endif()
  return()
endif()

set(failed FALSE)
if(NOT actual_exit STREQUAL EXPECT_EXIT)
  message(SEND_ERROR "exit code ${actual_exit}, expected ${EXPECT_EXIT}")
  set(failed TRUE)
endif()
file(READ "${golden}.out" expected_out)
if(NOT actual_out STREQUAL expected_out)
  message(SEND_ERROR "standard output differs from ${golden}.out\n--- expected\n${expected_out}--- actual\n${actual_out}---")
  set(failed TRUE)
endif()
if(EXISTS "${golden}.err")
  file(READ "${golden}.err" expected_err)
  if(NOT actual_err STREQUAL expected_err)
    message(SEND_ERROR "standard error differs from ${golden}.err\n--- expected\n${expected_err}--- actual\n${actual_err}---")
    set(failed TRUE)
  endif()
elseif(NOT actual_err STREQUAL "")
  message(SEND_ERROR "unexpected standard error:\n${actual_err}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "case ${CASE} failed")
endif()
