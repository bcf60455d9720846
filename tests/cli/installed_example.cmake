# Installs the build into a scratch prefix and runs the installed
# ostra-features without CONFIG from another directory: it must read the
# example installed beside it, not the one in the source tree. The schema
# is installed beside the example.
#
#   cmake -DBUILD_DIR=<dir> -DWORK_DIR=<dir> -DCONFIG=<config> -P installed_example.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(config_option)
if(CONFIG)
  set(config_option --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_option}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

file(GLOB example "${prefix}/share/ostra_feature_manager/features.xml")
if(NOT example)
  message(FATAL_ERROR "the example was not installed under share/ostra_feature_manager")
endif()
if(NOT EXISTS "${prefix}/share/ostra_feature_manager/features.xsd")
  message(FATAL_ERROR "the schema was not installed under share/ostra_feature_manager")
endif()
# A document of our own in the installed place shows which copy is read.
file(WRITE "${example}" "<Features><Feature name='FromInstalledCopy' enabled='1'/></Features>\n")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
execute_process(
  COMMAND "${prefix}/bin/ostra-features" eval
  WORKING_DIRECTORY "${WORK_DIR}/elsewhere"
  RESULT_VARIABLE exit_code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(expected "FEATURE            STATE  PROPERTIES\nFromInstalledCopy  on\n")
if(NOT exit_code EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "installed tool gave exit ${exit_code}:\n${out}${err}")
endif()
