# ostra_version_resource(TARGET DESCRIPTION): gives the Windows DLL TARGET a
# VERSIONINFO resource from the project version, with DESCRIPTION as its file
# description, and the product's name, authors and licence. Does nothing
# where no resource compiler is enabled (the RC language is enabled for
# MinGW builds).
#
# The build's identity (which compiled-in lists it carries) goes in as the
# string "BuildId" when OSTRA_BUILD_ID holds it at configure time; the same
# text as the library's ostra_build_id() belongs there.
set(OSTRA_PRODUCT_NAME "ostra feature manager")
set(OSTRA_AUTHORS "the ostra authors")
set(OSTRA_COPYRIGHT "Copyright (c) ${OSTRA_AUTHORS}. MIT License.")

function(ostra_version_resource target description)
  if(NOT CMAKE_RC_COMPILER_LOADED)
    return()
  endif()
  set(OSTRA_RC_COMPANY "${OSTRA_AUTHORS}")
  set(OSTRA_RC_COPYRIGHT "${OSTRA_COPYRIGHT}")
  set(OSTRA_RC_PRODUCT "${OSTRA_PRODUCT_NAME}")
  set(OSTRA_RC_BUILD_ID_LINE "")
  if(OSTRA_BUILD_ID)
    set(OSTRA_RC_BUILD_ID_LINE "      VALUE \"BuildId\", \"${OSTRA_BUILD_ID}\"")
  endif()
  set(OSTRA_RC_TARGET "${target}")
  set(OSTRA_RC_DESCRIPTION "${description}")
  set(OSTRA_RC_FILE_NAME "${target}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc_file}" @ONLY)
  target_sources(${target} PRIVATE "${rc_file}")
endfunction()
