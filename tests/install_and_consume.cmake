# Installs the built project into a scratch prefix, then builds and runs a
# small host against it twice: through find_package and through pkg-config.
#
# A cross build passes TOOLCHAIN (the toolchain file the hosts are built
# with), EMULATOR (the command that runs them, its words joined with "|") and
# EXE_SUFFIX; the hosts then run from the prefix's bin directory, where
# Windows looks for their DLLs first.
foreach(var BUILD_DIR CONSUMER_DIR WORK_DIR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_and_consume.cmake needs -D${var}=...")
  endif()
endforeach()
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  # Windows programs end their lines with CR LF.
  string(REPLACE "\r\n" "\n" out "${out}")
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Runs the host program `exe`, through the emulator from the prefix's bin
# directory when there is one.
function(run_host exe)
  if(EMULATOR)
    file(COPY "${exe}" DESTINATION "${prefix}/bin")
    get_filename_component(name "${exe}" NAME)
    run(${EMULATOR} "${prefix}/bin/${name}")
  else()
    run("${exe}")
  endif()
  set(run_output "${run_output}" PARENT_SCOPE)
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
set(cross_args "")
if(TOOLCHAIN)
  # The toolchain looks for packages under its roots only; the prefix is one.
  set(cross_args "--toolchain=${TOOLCHAIN}" "-DCMAKE_FIND_ROOT_PATH=${prefix}")
endif()
run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${WORK_DIR}/consumer"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" ${cross_args})
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/consumer")
run_host("${WORK_DIR}/consumer/consumer${EXE_SUFFIX}")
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
run("${CXX}" -std=c++11 "${CONSUMER_DIR}/consumer.cc" ${flags} -o "${WORK_DIR}/pc_consumer${EXE_SUFFIX}")
run("${PKG_CONFIG}" --variable=libdir ostra_feature_manager)
string(STRIP "${run_output}" libdir)
set(ENV{LD_LIBRARY_PATH} "${libdir}")
run_host("${WORK_DIR}/pc_consumer${EXE_SUFFIX}")
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "pkg-config consumer printed '${run_output}', expected '${expected}'")
endif()
message(STATUS "installed library consumed through find_package and pkg-config")
