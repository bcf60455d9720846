# ostra_read_pe_headers(LIBRARY OUT_VAR): the headers `${OBJDUMP} -p` prints
# for the DLL LIBRARY (its import and export tables among them) in OUT_VAR;
# stops the script when objdump fails.
function(ostra_read_pe_headers library out_var)
  execute_process(COMMAND "${OBJDUMP}" -p "${library}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE dump ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed: ${err}")
  endif()
  set(${out_var} "${dump}" PARENT_SCOPE)
endfunction()
