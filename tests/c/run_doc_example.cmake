# Runs one example of docs/c-interface.md and compares what it prints with
# the output block the page gives for it.
#
#   cmake -DEXPECTED=example.out -DWORK_DIR=<dir> -DCOMMAND=prog|arg... -P run_doc_example.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(EXPECTED WORK_DIR COMMAND)
string(REPLACE "|" ";" COMMAND "${COMMAND}")
execute_process(COMMAND ${COMMAND} WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example failed (${result}):\n${out}\n${err}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the example printed\n${out}\nbut the page says\n${expected}")
endif()
