# ostra_generate_feature_lists(OUTPUT ALWAYS_ON SUPPRESSIBLE) generates the
# C++ source OUTPUT that defines the built-in tables from the two feature
# list files (format: GenerateFeatureLists.cmake). The source is regenerated
# when a list file or the generator changes.
set(OSTRA_FEATURE_LIST_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/GenerateFeatureLists.cmake")

function(ostra_generate_feature_lists output always_on suppressible)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DALWAYS_ON=${always_on}" "-DSUPPRESSIBLE=${suppressible}"
            "-DOUTPUT=${output}" -P "${OSTRA_FEATURE_LIST_GENERATOR}"
    DEPENDS "${always_on}" "${suppressible}" "${OSTRA_FEATURE_LIST_GENERATOR}"
    COMMENT "Generating the built-in feature lists from ${always_on} and ${suppressible}"
    VERBATIM)
endfunction()
