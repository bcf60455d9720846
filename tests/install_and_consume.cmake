# Installs the built project into a scratch prefix, then builds and runs a
# small host against it twice: through find_package and through pkg-config.
foreach(var BUILD_DIR CONSUMER_DIR WORK_DIR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_and_consume.cmake needs -D${var}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args})

set(expected "101\n")

# find_package
run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${WORK_DIR}/consumer"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/consumer")
run("${WORK_DIR}/consumer/consumer")
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "find_package consumer printed '${run_output}', expected '${expected}'")
endif()

# pkg-config
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB_RECURSE pc_files "${prefix}/*/ostra_feature_manager.pc")
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
run("${PKG_CONFIG}" --cflags --libs ostra_feature_manager)
separate_arguments(flags UNIX_COMMAND "${run_output}")
run("${CXX}" -std=c++11 "${CONSUMER_DIR}/consumer.cc" ${flags} -o "${WORK_DIR}/pc_consumer")
run("${PKG_CONFIG}" --variable=libdir ostra_feature_manager)
string(STRIP "${run_output}" libdir)
set(ENV{LD_LIBRARY_PATH} "${libdir}")
run("${WORK_DIR}/pc_consumer")
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "pkg-config consumer printed '${run_output}', expected '${expected}'")
endif()
message(STATUS "installed library consumed through find_package and pkg-config")
