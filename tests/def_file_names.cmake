# ostra_def_file_names(FILE OUT_VAR): the sorted export names listed in the
# module-definition file FILE, one per line after EXPORTS; ';' starts a
# comment, and keywords after a name (such as DATA) are dropped. Shared by the
# export checks of the shared libraries and of the DLLs.
function(ostra_def_file_names file out_var)
  file(STRINGS "${file}" lines)
  set(names "")
  set(in_exports OFF)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    elseif(line STREQUAL "EXPORTS")
      set(in_exports ON)
    elseif(in_exports)
      string(REGEX REPLACE "[ \t].*" "" name "${line}")
      list(APPEND names "${name}")
    endif()
  endforeach()
  list(SORT names)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()
