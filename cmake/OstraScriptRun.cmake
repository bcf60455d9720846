# For scripts run with `cmake -D... -P script.cmake`: runs a command the
# script depends on.
#
#   ostra_run(OUT_VAR COMMAND [ARGS...])
#
# runs COMMAND and stops with its exit status, output and errors unless it
# exits with 0; its standard output goes to OUT_VAR, with the CR LF line
# ends of Windows programs made LF.
function(ostra_run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  string(REPLACE "\r\n" "\n" out "${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
