# ostra_version_resource(TARGET DESCRIPTION): gives the Windows DLL TARGET a
# VERSIONINFO resource from the project version, with DESCRIPTION as its file
# description, and the product's name, authors and licence. Does nothing
# where no resource compiler is enabled (the RC language is enabled for
# MinGW builds).
#
# The build's identity, the text ostra_build_id() returns, goes in as the
# string "BuildId": the resource includes the header OSTRA_BUILD_ID_HEADER
# that the feature list generator writes at build time beside the tables.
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
  set(OSTRA_RC_TARGET "${target}")
  set(OSTRA_RC_DESCRIPTION "${description}")
  set(OSTRA_RC_FILE_NAME "${target}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  get_filename_component(build_id_dir "${OSTRA_BUILD_ID_HEADER}" DIRECTORY)
  get_filename_component(OSTRA_RC_BUILD_ID_HEADER "${OSTRA_BUILD_ID_HEADER}" NAME)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc_file}" @ONLY)
  target_sources(${target} PRIVATE "${rc_file}" "${OSTRA_BUILD_ID_HEADER}")
  target_include_directories(${target} PRIVATE "$<$<COMPILE_LANGUAGE:RC>:${build_id_dir}>")
  set_source_files_properties("${rc_file}" PROPERTIES OBJECT_DEPENDS "${OSTRA_BUILD_ID_HEADER}")
endfunction()
