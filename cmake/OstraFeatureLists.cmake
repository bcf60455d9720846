# ostra_generate_feature_lists(OUTPUT ALWAYS_ON SUPPRESSIBLE [RESOURCE_HEADER])
# generates the C++ source OUTPUT that defines the built-in tables from the
# two feature list files (format: GenerateFeatureLists.cmake) and, when
# named, the header RESOURCE_HEADER that gives the version resource the
# build's identity. Both are regenerated when a list file or the generator
# changes.
set(OSTRA_FEATURE_LIST_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/GenerateFeatureLists.cmake")

function(ostra_generate_feature_lists output always_on suppressible)
  set(outputs "${output}")
  set(header_arguments "")
  if(ARGC GREATER 3)
    list(APPEND outputs "${ARGV3}")
    set(header_arguments "-DRESOURCE_HEADER=${ARGV3}" "-DVERSION=${PROJECT_VERSION}")
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" "-DALWAYS_ON=${always_on}" "-DSUPPRESSIBLE=${suppressible}"
            "-DOUTPUT=${output}" ${header_arguments} -P "${OSTRA_FEATURE_LIST_GENERATOR}"
    DEPENDS "${always_on}" "${suppressible}" "${OSTRA_FEATURE_LIST_GENERATOR}"
    COMMENT "Generating the built-in feature lists from ${always_on} and ${suppressible}"
    VERBATIM)
endfunction()
