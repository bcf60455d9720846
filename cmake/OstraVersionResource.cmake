# ostra_version_resource(TARGET DESCRIPTION): gives the Windows DLL TARGET a
# VERSIONINFO resource from the project version, with DESCRIPTION as its file
# description. Does nothing where no resource compiler is enabled (the RC
# language is enabled for MinGW builds).
function(ostra_version_resource target description)
  if(NOT CMAKE_RC_COMPILER_LOADED)
    return()
  endif()
  set(OSTRA_RC_TARGET "${target}")
  set(OSTRA_RC_DESCRIPTION "${description}")
  set(OSTRA_RC_FILE_NAME "${target}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc_file}" @ONLY)
  target_sources(${target} PRIVATE "${rc_file}")
endfunction()
