# ostra_def_file_names(FILE OUT_VAR): the sorted export names listed in the
# module-definition file FILE, one per line after EXPORTS; ';' starts a
# comment, and what follows a name (an ordinal such as @1, or DATA) is
# dropped. The DLL export check reads the file the linker writes with it.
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
