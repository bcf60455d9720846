# For scripts run with `cmake -D... -P script.cmake`: stops with a message
# naming the script unless every variable given is defined.
#
#   ostra_require_arguments(LIBRARY NM)
#     -> "check_exported_symbols.cmake needs -DNM=..." when NM is missing
function(ostra_require_arguments)
  get_filename_component(script "${CMAKE_SCRIPT_MODE_FILE}" NAME)
  foreach(var IN LISTS ARGN)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${script} needs -D${var}=...")
    endif()
  endforeach()
endfunction()
