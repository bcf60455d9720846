# Installs the built project into scratch prefixes and proves what a host
# developer relies on:
#  - `cmake --install --strip` gives a tree from which small hosts of both
#    libraries build and run, once through find_package and once through
#    pkg-config;
#  - each install component holds its own part only;
#  - on Linux, the README's pkg-config commands work as written (README);
#  - with the tool installed, a host's build names its configuration's paths
#    through ostra_add_feature_paths, makes the header again when the
#    configuration changes, and fails where the host names a path it dropped;
#  - on Windows, $<TARGET_RUNTIME_DLLS:host> lists every DLL a host needs,
#    and the stripped runtime DLLs (RUNTIME_DLLS, the originals) are smaller;
#  - given SOURCE_DIR (and GENERATOR), a library-only build of the project
#    installs its headers under an include directory of another name and
#    under an absolute one (as Nix and Guix lay packages out), and hosts
#    still build against each through find_package and pkg-config.
#
# A cross build passes TOOLCHAIN (the toolchain file the hosts are built
# with), EMULATOR (the command that runs them, its words joined with "|") and
# EXE_SUFFIX; the hosts then run from the prefix's bin directory, where
# Windows looks for their DLLs first.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptRun.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/file_list_checks.cmake")
ostra_require_arguments(BUILD_DIR CONSUMER_DIR WORK_DIR CXX CC)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
string(REPLACE "|" ";" RUNTIME_DLLS "${RUNTIME_DLLS}")

# Runs the host program `exe`, through the emulator from the prefix's bin
# directory when there is one, and fails unless it prints `expected`.
function(run_host exe what)
  if(EMULATOR)
    file(COPY "${exe}" DESTINATION "${prefix}/bin")
    get_filename_component(name "${exe}" NAME)
    ostra_run(run_output ${EMULATOR} "${prefix}/bin/${name}")
  else()
    ostra_run(run_output "${exe}")
  endif()
  if(NOT run_output STREQUAL expected)
    message(FATAL_ERROR "${what} printed '${run_output}', expected '${expected}'")
  endif()
endfunction()

# Installs `component` (all when empty) into `dir`, stripped.
function(install_into dir component)
  set(args --prefix "${dir}" --strip)
  if(CONFIG)
    list(APPEND args --config "${CONFIG}")
  endif()
  if(component)
    list(APPEND args --component "${component}")
  endif()
  file(REMOVE_RECURSE "${dir}")
  ostra_run(run_output "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${args})
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
install_into("${prefix}" "")
# Both consumers print the same three answers.
set(expected "101\n")

# find_package
set(cross_args "")
if(TOOLCHAIN)
  # The toolchain looks for packages under its roots only; the prefix is one.
  set(cross_args "--toolchain=${TOOLCHAIN}" "-DCMAKE_FIND_ROOT_PATH=${prefix}")
endif()
set(consumer_build "${WORK_DIR}/consumer")
ostra_run(run_output "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${consumer_build}"
          "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
          ${cross_args})
ostra_run(run_output "${CMAKE_COMMAND}" --build "${consumer_build}")
if(RUNTIME_DLLS)
  # The consumers copied $<TARGET_RUNTIME_DLLS:...> beside themselves.
  set(needed_by_consumer ostra_feature_manager.dll)
  foreach(dll IN LISTS RUNTIME_DLLS)
    get_filename_component(name "${dll}" NAME)
    list(APPEND needed_by_consumer "${name}")
  endforeach()
  foreach(dll IN LISTS needed_by_consumer ITEMS ostra_feature_manager_c.dll)
    if(NOT EXISTS "${consumer_build}/${dll}")
      message(FATAL_ERROR "$<TARGET_RUNTIME_DLLS> did not bring ${dll} beside the consumers")
    endif()
  endforeach()
endif()
run_host("${consumer_build}/consumer${EXE_SUFFIX}" "the find_package consumer of the C++ library")
run_host("${consumer_build}/consumer_c${EXE_SUFFIX}" "the find_package consumer of the C library")
# With the tool installed, the consumer that names its paths by constants
# generated at build time; a mistyped name would have failed its build.
if(EXISTS "${prefix}/bin/ostra-features${EXE_SUFFIX}" AND NOT TOOLCHAIN)
  if(NOT EXISTS "${consumer_build}/consumer_paths${EXE_SUFFIX}")
    message(FATAL_ERROR "the tool is installed, but the consumer of ostra_add_feature_paths was not built")
  endif()
  set(expected "110\n")
  run_host("${consumer_build}/consumer_paths${EXE_SUFFIX}" "the consumer of ostra_add_feature_paths")
  # A configuration changed: the host's next build makes the header again.
  set(source "${WORK_DIR}/consumer-source")
  set(changed_build "${WORK_DIR}/consumer-changed")
  file(COPY "${CONSUMER_DIR}/" DESTINATION "${source}")
  ostra_run(run_output "${CMAKE_COMMAND}" -S "${source}" -B "${changed_build}"
            "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}")
  ostra_run(run_output "${CMAKE_COMMAND}" --build "${changed_build}" --target consumer_paths)
  file(READ "${source}/features.xml" config)
  string(REPLACE "name=\"Lasso\"" "name=\"Lasso\" enabled=\"1\"" changed "${config}")
  file(WRITE "${source}/features.xml" "${changed}")
  ostra_run(run_output "${CMAKE_COMMAND}" --build "${changed_build}" --target consumer_paths)
  file(READ "${changed_build}/consumer_paths_feature_paths/feature_paths.h" header)
  string(FIND "${header}" "// on by default; no rule switches it; no properties\nconstexpr char kLasso[]"
         lasso)
  if(lasso EQUAL -1)
    message(FATAL_ERROR "the header was not made again for the changed configuration:\n${header}")
  endif()
  set(expected "111\n")
  run_host("${changed_build}/consumer_paths${EXE_SUFFIX}" "the consumer of a changed configuration")
  # The path removed: the host that still names it no longer builds.
  string(REPLACE "<Feature name=\"Lasso\" enabled=\"1\"/>" "" removed "${changed}")
  file(WRITE "${source}/features.xml" "${removed}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${changed_build}" --target consumer_paths
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0 OR NOT "${out}${err}" MATCHES "kLasso")
    message(FATAL_ERROR "a host that names a path its configuration dropped still built:\n${out}${err}")
  endif()
  set(expected "101\n")
endif()

# pkg-config
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB_RECURSE pc_files "${prefix}/*/ostra_feature_manager.pc")
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
foreach(library ostra_feature_manager ostra_feature_manager_c)
  if(library STREQUAL "ostra_feature_manager")
    set(compile "${CXX}" -std=c++11 "${CONSUMER_DIR}/consumer.cc")
  else()
    set(compile "${CC}" -std=c99 "${CONSUMER_DIR}/consumer_c.c")
  endif()
  ostra_run(run_output "${PKG_CONFIG}" --cflags --libs ${library})
  separate_arguments(flags UNIX_COMMAND "${run_output}")
  ostra_run(run_output ${compile} ${flags} -o "${WORK_DIR}/pc_${library}${EXE_SUFFIX}")
  ostra_run(run_output "${PKG_CONFIG}" --variable=libdir ${library})
  string(STRIP "${run_output}" libdir)
  set(ENV{LD_LIBRARY_PATH} "${libdir}")
  run_host("${WORK_DIR}/pc_${library}${EXE_SUFFIX}" "the pkg-config consumer of ${library}")
endforeach()
unset(ENV{LD_LIBRARY_PATH})

# The README's commands, with its prefix and host replaced by ours.
if(README)
  file(READ "${README}" page)
  string(REGEX MATCH "```sh\n[^`]*pkg-config --cflags --libs ostra_feature_manager\\)[^`]*```"
               block "${page}")
  if(NOT block)
    message(FATAL_ERROR "no pkg-config commands found in ${README}")
  endif()
  string(REGEX REPLACE "^```sh\n|```$" "" block "${block}")
  string(REPLACE "/opt/ostra" "${prefix}" block "${block}")
  string(REPLACE "host.cc" "${CONSUMER_DIR}/consumer.cc" block "${block}")
  string(REGEX REPLACE "cmake --install [^\n]*\n" "" block "${block}")
  file(MAKE_DIRECTORY "${WORK_DIR}/readme")
  execute_process(COMMAND bash -euc "${block}" WORKING_DIRECTORY "${WORK_DIR}/readme"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "the README's pkg-config commands failed (${result}):\n${block}\n${out}${err}")
  endif()
endif()

# Stripped runtime DLLs.
foreach(dll IN LISTS RUNTIME_DLLS)
  get_filename_component(name "${dll}" NAME)
  file(SIZE "${dll}" original)
  file(SIZE "${prefix}/bin/${name}" installed)
  if(NOT installed LESS original)
    message(FATAL_ERROR "--strip left ${name} at ${installed} bytes (${original} before)")
  endif()
endforeach()

# Components: each holds its part and nothing of the others.
function(check_component component must_have must_not_have)
  set(dir "${WORK_DIR}/component-${component}")
  install_into("${dir}" ${component})
  files_under("${dir}" files)
  expect_each_found("${files}" "${must_have}" "component ${component}")
  foreach(pattern IN LISTS must_not_have)
    set(rest ${files})
    list(FILTER rest INCLUDE REGEX "${pattern}")
    if(rest)
      message(FATAL_ERROR "component ${component} holds ${rest}")
    endif()
  endforeach()
endfunction()
set(development_files "^include/" "/cmake/" "pkgconfig/" "\\.a$" "\\.def$" "\\.lib$")
set(tools_files "ostra-features" "^share/ostra_feature_manager/")
if(EXE_SUFFIX)
  set(runtime_files "^bin/ostra_feature_manager\\.dll$" "^bin/libstdc")
  set(c_runtime_files "^bin/ostra_feature_manager_c\\.dll$")
  # The C DLL carries its runtime (libssp, winpthreads and the C runtime's
  # startup code among it), so its component holds their licences too.
  set(c_runtime_licenses "GCC-runtime\\.txt$" "GPL-3\\.0\\.txt$" "MinGW-w64-runtime\\.txt$")
else()
  set(runtime_files "libostra_feature_manager\\.so\\.[0-9]+$")
  set(c_runtime_files "libostra_feature_manager_c\\.so\\.[0-9]+$")
  set(c_runtime_licenses "GCC-runtime\\.txt$" "GPL-3\\.0\\.txt$")
  # The unversioned name is for linking, so it is development material.
  list(APPEND development_files "\\.so$")
endif()
# Every component carries the project's licence and Boost's, whose headers
# the libraries are compiled with.
set(licenses "^share/doc/[^/]+/LICENSE$")
check_component(Runtime "${runtime_files};${licenses};Boost-1\\.0\\.txt$"
                "${c_runtime_files};${development_files};${tools_files}")
check_component(CRuntime "${c_runtime_files};${licenses};Boost-1\\.0\\.txt$;${c_runtime_licenses}"
                "${runtime_files};${development_files};${tools_files}")
check_component(CDevelopment "^include/ostra/feature_manager_c\\.h$;^include/ostra/version\\.h$;${licenses}"
                "${runtime_files};${c_runtime_files};${tools_files};^include/ostra/feature_manager\\.h$;ostra_feature_manager-targets\\.cmake$;pkgconfig/ostra_feature_manager\\.pc$")
check_component(Development "^include/ostra/feature_manager\\.h$;ostra_feature_manager-targets\\.cmake$;${licenses}"
                "${runtime_files};${c_runtime_files};${tools_files};^include/ostra/feature_manager_c\\.h$")

# Include directory layouts: one library-only build, configured once per
# layout (which changes the install rules only, so the second build links
# nothing anew).
function(check_include_layout name includedir)
  set(layout_build "${WORK_DIR}/layout-build")
  set(layout_prefix "${WORK_DIR}/layout-${name}")
  ostra_run(run_output "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${layout_build}" -G "${GENERATOR}"
            -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
            -DOSTRA_BUILD_TESTS=OFF -DOSTRA_BUILD_TOOLS=OFF -DOSTRA_BUILD_EXAMPLES=OFF
            -DOSTRA_BUILD_BENCHMARKS=OFF "-DCMAKE_INSTALL_INCLUDEDIR=${includedir}")
  ostra_run(run_output "${CMAKE_COMMAND}" --build "${layout_build}" --parallel)
  file(REMOVE_RECURSE "${layout_prefix}")
  if(IS_ABSOLUTE "${includedir}")
    file(REMOVE_RECURSE "${includedir}")
    set(headers "${includedir}/ostra")
  else()
    set(headers "${layout_prefix}/${includedir}/ostra")
  endif()
  ostra_run(run_output "${CMAKE_COMMAND}" --install "${layout_build}" --prefix "${layout_prefix}")
  if(NOT EXISTS "${headers}/feature_manager_c.h")
    message(FATAL_ERROR "layout ${name}: the headers are not in ${headers}")
  endif()
  set(consumer_build "${WORK_DIR}/layout-${name}-consumer")
  ostra_run(run_output "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${consumer_build}"
            "-DCMAKE_PREFIX_PATH=${layout_prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
            "-DCMAKE_C_COMPILER=${CC}")
  ostra_run(run_output "${CMAKE_COMMAND}" --build "${consumer_build}")
  run_host("${consumer_build}/consumer" "the find_package consumer with headers in ${includedir}")
  run_host("${consumer_build}/consumer_c" "the find_package consumer with headers in ${includedir}")
  file(GLOB_RECURSE pc_file "${layout_prefix}/*/ostra_feature_manager_c.pc")
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  ostra_run(run_output "${PKG_CONFIG}" --cflags ostra_feature_manager_c)
  string(STRIP "${run_output}" cflags)
  string(REGEX REPLACE "^-I" "" cflags_dir "${cflags}")
  get_filename_component(cflags_dir "${cflags_dir}" REALPATH)
  get_filename_component(expected_dir "${headers}/.." REALPATH)
  if(NOT cflags_dir STREQUAL expected_dir)
    message(FATAL_ERROR "layout ${name}: pkg-config gives '${cflags}', not -I${expected_dir}")
  endif()
  message(STATUS "headers in ${includedir}: found through find_package and pkg-config")
endfunction()
if(SOURCE_DIR)
  check_include_layout(renamed include/ostra-1)
  # CMake refuses an absolute include directory inside the source tree, and
  # build trees often are inside it: take one in the temporary directory.
  set(temp "$ENV{TMPDIR}")
  if(NOT temp)
    set(temp /tmp)
  endif()
  string(RANDOM LENGTH 8 tag)
  set(store "${temp}/ostra-layout-${tag}")
  check_include_layout(absolute "${store}/ostra-headers/include")
  file(REMOVE_RECURSE "${store}")
endif()
message(STATUS "installed libraries consumed through find_package and pkg-config; components apart")
