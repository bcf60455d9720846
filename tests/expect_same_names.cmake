# ostra_expect_same_names(FOUND EXPECTED WHAT): fails, listing the names
# only one side has, unless the sorted lists in the variables FOUND and
# EXPECTED are equal. WHAT names the lists in the message. Shared by the
# export checks of the Linux library and of the Windows DLL.
function(ostra_expect_same_names found_list_var expected_list_var what)
  set(have ${${found_list_var}})
  set(want ${${expected_list_var}})
  if(NOT have STREQUAL want)
    set(unexpected ${have})
    list(REMOVE_ITEM unexpected ${want})
    set(missing ${want})
    list(REMOVE_ITEM missing ${have})
    list(JOIN unexpected "\n  " unexpected)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "${what} differ\nunexpected:\n  ${unexpected}\nmissing:\n  ${missing}")
  endif()
endfunction()
