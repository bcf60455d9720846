# What the install and package tests ask of a tree of installed files.

# The files under `dir`, relative to it, sorted, without directories.
function(files_under dir out_var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

# Fails unless each regular expression of `required` matches some file of
# `files`; `what` names the tree in the message.
function(expect_each_found files required what)
  foreach(pattern IN LISTS required)
    set(hits ${files})
    list(FILTER hits INCLUDE REGEX "${pattern}")
    if(NOT hits)
      message(FATAL_ERROR "${what} lacks ${pattern}; it holds:\n${files}")
    endif()
  endforeach()
endfunction()
