# Makes the binary packages with CPack and proves what a host developer who
# downloads them relies on:
#  - each archive (TGZ on Linux, ZIP on Windows) holds one component under
#    one top folder, the same for all, and the archives unpacked side by
#    side give a prefix from which hosts of both libraries build with
#    find_package and run, and the C runtime and C development archives
#    alone give a prefix from which a C host builds and runs;
#  - each symbols archive holds a NAME.debug for each binary of its
#    component and nothing else but licences, and (GDB given) gdb, on each
#    stripped library of the prefix, the MinGW runtime DLLs among them,
#    names a function and its source line through the file beside it, and
#    finds no line without that file;
#  - the C-only runtime archive holds the C library alone: no C++ library,
#    no MinGW runtime DLLs, only its licences beside it;
#  - (Linux) each DEB package holds its component's files under /usr, its
#    control data names it, its version and architecture; the C
#    development package depends on the C library's package at this
#    version and on nothing of the C++ library or runtime, the C++ one on
#    the C++ library's and the C development package; each symbols package
#    on its binaries' package; each library package has a shlibs file
#    naming it; the packages unpacked with dpkg-deb give a root from which
#    the hosts build and run too, and the C library's two packages with the
#    C development package alone give one from which a C host does.
#
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=tests/consumer -DWORK_DIR=... -DCPACK=cpack
#         -DGENERATORS=TGZ|DEB -DCXX=c++ -DCC=cc [-DCONFIG=...] [-DDPKG_DEB=dpkg-deb]
#         [-DGDB=gdb] [-DTOOLCHAIN=... -DEMULATOR=... -DEXE_SUFFIX=.exe] -P package_and_consume.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptRun.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/file_list_checks.cmake")
ostra_require_arguments(BUILD_DIR CONSUMER_DIR WORK_DIR CPACK GENERATORS CXX CC)
string(REPLACE "|" ";" GENERATORS "${GENERATORS}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

# Builds the consumers against `prefix` with find_package and runs both,
# from the prefix's bin directory under an emulator.
# With C_ONLY, the C host alone, requiring only the C library.
function(build_and_run_consumers prefix what)
  cmake_parse_arguments(PARSE_ARGV 2 arg "C_ONLY" "" "")
  string(MAKE_C_IDENTIFIER "${what}" build)
  set(build "${WORK_DIR}/consumer-${build}")
  set(programs consumer consumer_c)
  set(cross_args "")
  if(arg_C_ONLY)
    set(programs consumer_c)
    list(APPEND cross_args -DOSTRA_CONSUMER_C_ONLY=ON)
  endif()
  if(TOOLCHAIN)
    list(APPEND cross_args "--toolchain=${TOOLCHAIN}" "-DCMAKE_FIND_ROOT_PATH=${prefix}")
  endif()
  ostra_run(run_output "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${build}"
            "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
            ${cross_args})
  ostra_run(run_output "${CMAKE_COMMAND}" --build "${build}")
  foreach(program IN LISTS programs)
    if(EMULATOR)
      file(COPY "${build}/${program}${EXE_SUFFIX}" DESTINATION "${prefix}/bin")
      ostra_run(run_output ${EMULATOR} "${prefix}/bin/${program}${EXE_SUFFIX}")
    else()
      ostra_run(run_output "${build}/${program}")
    endif()
    if(NOT run_output STREQUAL "101\n")
      message(FATAL_ERROR "${program}, built from the ${what}, printed '${run_output}'")
    endif()
  endforeach()
  message(STATUS "${programs} built and ran from the ${what}")
endfunction()

# Fails unless every file of `files` matches one of the regular expressions
# `allowed` and each of `required` matches some file.
function(expect_only files allowed required what)
  foreach(file IN LISTS files)
    set(ok OFF)
    foreach(pattern IN LISTS allowed)
      if(file MATCHES "${pattern}")
        set(ok ON)
      endif()
    endforeach()
    if(NOT ok)
      message(FATAL_ERROR "${what} holds ${file}; it holds:\n${files}")
    endif()
  endforeach()
  expect_each_found("${files}" "${required}" "${what}")
endfunction()

if(EXE_SUFFIX)
  set(c_library_files "^bin/ostra_feature_manager_c\\.dll$")
  set(c_library "bin/ostra_feature_manager_c.dll")
else()
  set(c_library_files "^lib/libostra_feature_manager_c\\.so\\.[0-9.]+$")
  set(c_library "lib/libostra_feature_manager_c.so.${VERSION}")
endif()

# The shipped binaries gdb is asked about: each a path under the prefix, a
# function to look up and the name gdb shows for it (mangled on Windows).
if(EXE_SUFFIX)
  set(debugger_cases
      "${c_library}|ostra_is_feature_enabled|ostra_is_feature_enabled"
      "bin/ostra_feature_manager.dll|ostra::DeinitFeatureManager|DeinitFeatureManager"
      "bin/libstdc++-6.dll|std::terminate|terminate"
      "bin/libgcc_s_seh-1.dll|_Unwind_Resume|_Unwind_Resume"
      "bin/libwinpthread-1.dll|pthread_mutex_lock|pthread_mutex_lock")
else()
  set(debugger_cases
      "${c_library}|ostra_is_feature_enabled|ostra_is_feature_enabled"
      "lib/libostra_feature_manager.so.${VERSION}|ostra::DeinitFeatureManager|DeinitFeatureManager"
      "bin/ostra-features|main|main")
endif()

# Fails unless gdb, given each stripped binary of `debugger_cases` under
# `prefix` (the C library always; the others where the prefix holds them),
# names the function asked for and the source file and line it starts at,
# and finds no line in the same binary copied away from its symbol file:
# the lines come from the NAME.debug file beside it, not from the binary.
function(expect_debugger_finds_symbols prefix what)
  if(NOT GDB)
    return()
  endif()
  set(alone "${WORK_DIR}/without-symbols")
  set(checked "")
  foreach(case IN LISTS debugger_cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 binary)
    list(GET case 1 function)
    list(GET case 2 shown)
    if(NOT EXISTS "${prefix}/${binary}" AND NOT binary STREQUAL c_library)
      continue()
    endif()
    ostra_run(run_output "${GDB}" -batch -nx -ex "info line ${function}" "${prefix}/${binary}")
    if(NOT run_output MATCHES "Line [0-9]+ of \"[^\"]+\" starts at address [^\n]*<[^>\n]*${shown}")
      message(FATAL_ERROR "gdb finds no line of ${function} in ${binary} of the ${what}:\n${run_output}")
    endif()
    get_filename_component(name "${binary}" NAME)
    file(REMOVE_RECURSE "${alone}")
    file(COPY "${prefix}/${binary}" DESTINATION "${alone}")
    # Without its symbols gdb may not know the function at all, and fails.
    execute_process(COMMAND "${GDB}" -batch -nx -ex "info line ${function}" "${alone}/${name}"
                    OUTPUT_VARIABLE run_output ERROR_VARIABLE run_output)
    if(run_output MATCHES "Line [0-9]+ of \"")
      message(FATAL_ERROR "${binary} of the ${what} carries its own lines: it is not stripped\n${run_output}")
    endif()
    list(APPEND checked "${name}")
  endforeach()
  list(JOIN checked ", " checked)
  message(STATUS "gdb reads the symbols of ${checked} from the files beside them (${what})")
endfunction()
set(c_runtime_docs "^share/doc/libostra-feature-manager-c[0-9]+/[A-Za-z0-9.-]+(\\.txt)?$")

file(REMOVE_RECURSE "${WORK_DIR}")
set(packages "${WORK_DIR}/packages")
set(config_args "")
if(CONFIG)
  set(config_args -C "${CONFIG}")
endif()
foreach(generator IN LISTS GENERATORS)
  ostra_run(run_output "${CPACK}" -G ${generator} ${config_args} --config
            "${BUILD_DIR}/CPackConfig.cmake" -B "${packages}")
endforeach()

foreach(generator IN LISTS GENERATORS)
  if(generator STREQUAL "DEB")
    continue()
  endif()
  if(generator STREQUAL "ZIP")
    set(extension zip)
  else()
    set(extension tar.gz)
  endif()
  file(GLOB archives "${packages}/*.${extension}")
  set(merged "${WORK_DIR}/${generator}-prefix")
  set(components "")
  foreach(archive IN LISTS archives)
    get_filename_component(name "${archive}" NAME)
    # NAME-VERSION-SYSTEM-COMPONENT.EXT unpacks into NAME-VERSION-SYSTEM/,
    # so that the archives unpacked side by side make one tree.
    string(REGEX REPLACE "\\.${extension}$" "" stem "${name}")
    string(REGEX REPLACE ".*-([A-Za-z]+)$" "\\1" component "${stem}")
    string(REGEX REPLACE "-[A-Za-z]+$" "" top "${stem}")
    list(APPEND components "${component}")
    set(unpacked "${WORK_DIR}/${generator}-${component}")
    file(MAKE_DIRECTORY "${unpacked}")
    file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${unpacked}")
    if(NOT IS_DIRECTORY "${unpacked}/${top}")
      message(FATAL_ERROR "${name} does not hold its files under ${top}/")
    endif()
    if(component STREQUAL "CRuntime")
      files_under("${unpacked}/${top}" files)
      expect_only("${files}" "${c_library_files};^lib/libostra_feature_manager_c\\.so\\.[0-9]+$;${c_runtime_docs}"
                  "${c_library_files};/LICENSE$" "${name}")
      message(STATUS "${name} holds the C library alone, with its licences")
    endif()
    if(component MATCHES "Debug$")
      # Symbols only: a .debug file beside the place of each binary.
      files_under("${unpacked}/${top}" files)
      expect_only("${files}" "^(bin|lib)/[^/]+\\.debug$;^share/doc/" "\\.debug$;/LICENSE$" "${name}")
    endif()
    if(component STREQUAL "CRuntimeDebug")
      files_under("${unpacked}/${top}" files)
      expect_each_found("${files}" "^${c_library}\\.debug$" "${name}")
    endif()
    if(component STREQUAL "Development")
      files_under("${unpacked}/${top}" files)
      expect_only("${files}" "^include/ostra/feature_manager(_export)?\\.h$;/cmake/;/pkgconfig/ostra_feature_manager\\.pc$;\\.dll\\.a$;\\.so$;^share/doc/"
                  "^include/ostra/feature_manager\\.h$;/ostra_feature_manager-targets\\.cmake$;/LICENSE$"
                  "${name}")
    endif()
    if(component STREQUAL "CDevelopment")
      files_under("${unpacked}/${top}" files)
      set(required "^include/ostra/feature_manager_c\\.h$" "/ostra_feature_manager-config\\.cmake$"
                   "/ostra_feature_manager_c-targets\\.cmake$"
                   "/pkgconfig/ostra_feature_manager_c\\.pc$" "/LICENSE$")
      if(EXE_SUFFIX)
        # Import libraries for MinGW and for MSVC-style linkers, and the list
        # of exports from which other toolchains make their own.
        list(APPEND required "^lib/libostra_feature_manager_c\\.dll\\.a$"
             "^lib/ostra_feature_manager_c\\.lib$" "^lib/ostra_feature_manager_c\\.def$")
      endif()
      expect_only("${files}" ".*" "${required}" "${name}")
    endif()
    file(COPY "${unpacked}/${top}/" DESTINATION "${merged}")
    if(component MATCHES "^(CRuntime|CDevelopment)$")
      file(COPY "${unpacked}/${top}/" DESTINATION "${WORK_DIR}/${generator}-c-prefix")
    endif()
  endforeach()
  list(SORT components)
  if(NOT components MATCHES "^CDevelopment;CRuntime;CRuntimeDebug;Development;Runtime;RuntimeDebug")
    message(FATAL_ERROR "the ${generator} archives are of the components '${components}'")
  endif()
  build_and_run_consumers("${merged}" "${generator} archives")
  expect_debugger_finds_symbols("${merged}" "${generator} archives")
  build_and_run_consumers("${WORK_DIR}/${generator}-c-prefix"
                          "${generator} CRuntime and CDevelopment archives" C_ONLY)
endforeach()

if(NOT "DEB" IN_LIST GENERATORS)
  return()
endif()
ostra_require_arguments(DPKG_DEB)
file(GLOB debs "${packages}/*.deb")
set(root "${WORK_DIR}/deb-root")
set(seen "")
set(c_only_debs "")
foreach(deb IN LISTS debs)
  ostra_run(run_output "${DPKG_DEB}" --field "${deb}" Package Version Architecture Depends)
  set(control "${run_output}")
  if(NOT control MATCHES "Package: ([^\n]+)\n")
    message(FATAL_ERROR "no Package field in ${deb}:\n${control}")
  endif()
  set(package "${CMAKE_MATCH_1}")
  list(APPEND seen "${package}")
  if(NOT control MATCHES "Version: ${VERSION}\n" OR NOT control MATCHES "Architecture: amd64\n")
    message(FATAL_ERROR "${package}: not version ${VERSION} for amd64:\n${control}")
  endif()
  ostra_run(run_output "${DPKG_DEB}" --contents "${deb}")
  string(REGEX MATCHALL "\\./usr/[^\n ]*[^/\n ]( ->|\n)" paths "${run_output}")
  set(files "")
  foreach(path IN LISTS paths)
    string(REGEX REPLACE "^\\./usr/|( ->|\n)$" "" path "${path}")
    list(APPEND files "${path}")
  endforeach()
  if(package MATCHES "^libostra-feature-manager-c[0-9]+$")
    expect_only("${files}" "^lib/libostra_feature_manager_c\\.so\\.[0-9.]+$;${c_runtime_docs}"
                "^lib/libostra_feature_manager_c\\.so\\.1$;/LICENSE$" "${package}")
    if(control MATCHES "libstdc\\+\\+|libgcc")
      message(FATAL_ERROR "${package} depends on the C++ runtime it carries:\n${control}")
    endif()
    list(APPEND c_only_debs "${deb}")
  elseif(package MATCHES "^(libostra-feature-manager(-c)?[0-9]+|ostra-features)-dbg$")
    set(binaries "${CMAKE_MATCH_1}")
    expect_only("${files}" "^(bin|lib)/[^/]+\\.debug$;^share/doc/${package}/" "\\.debug$;/LICENSE$"
                "${package}")
    if(NOT control MATCHES "Depends: ${binaries} \\(= ${VERSION}\\)\n")
      message(FATAL_ERROR "${package} does not depend on ${binaries} alone:\n${control}")
    endif()
    if(package MATCHES "^libostra-feature-manager-c")
      list(APPEND c_only_debs "${deb}")
    endif()
  elseif(package STREQUAL "libostra-feature-manager-c-dev")
    expect_only("${files}" "^include/ostra/(feature_manager_c(_testing)?\\.hp?p?|version\\.h)$;^lib/cmake/;^lib/pkgconfig/ostra_feature_manager_c\\.pc$;^lib/libostra_feature_manager_c\\.so$;^share/doc/${package}/"
                "^include/ostra/feature_manager_c\\.h$;ostra_feature_manager-config\\.cmake$;/LICENSE$"
                "${package}")
    # What a C host installs: the C library's package and nothing that
    # brings the C++ library or its runtime.
    if(NOT control MATCHES "Depends: libostra-feature-manager-c1 \\(= ${VERSION}\\)\n")
      message(FATAL_ERROR "${package} depends on more than libostra-feature-manager-c1:\n${control}")
    endif()
    list(APPEND c_only_debs "${deb}")
  elseif(package MATCHES "^libostra-feature-manager[0-9]+$")
    expect_only("${files}" "^lib/libostra_feature_manager\\.so\\.[0-9.]+$;^share/doc/${package}/"
                "^lib/libostra_feature_manager\\.so\\.1$;/LICENSE$" "${package}")
  elseif(package STREQUAL "libostra-feature-manager-dev")
    expect_only("${files}" "^include/ostra/;^lib/cmake/;^lib/pkgconfig/;^lib/[^/]+\\.so$;^share/doc/${package}/"
                "^include/ostra/feature_manager\\.h$;ostra_feature_manager-targets\\.cmake$;/LICENSE$"
                "${package}")
    foreach(library libostra-feature-manager1 libostra-feature-manager-c-dev)
      if(NOT control MATCHES "Depends: [^\n]*${library} \\(= ${VERSION}\\)")
        message(FATAL_ERROR "${package} does not depend on ${library} (= ${VERSION}):\n${control}")
      endif()
    endforeach()
  endif()
  if(package MATCHES "^(libostra-feature-manager(-c)?)[0-9]+$")
    # The shlibs file, from which dpkg-shlibdeps gives packages built
    # against the library their dependency on it.
    string(REPLACE "-" "_" soname "${CMAKE_MATCH_1}")
    ostra_run(run_output "${DPKG_DEB}" --info "${deb}" shlibs)
    if(NOT run_output MATCHES "^${soname} 1 ${package} \\(= ${VERSION}\\)\n")
      message(FATAL_ERROR "${package}'s shlibs file reads '${run_output}'")
    endif()
  endif()
  ostra_run(run_output "${DPKG_DEB}" -x "${deb}" "${root}")
endforeach()
list(SORT seen)
foreach(package libostra-feature-manager-c1 libostra-feature-manager-c1-dbg
                libostra-feature-manager-c-dev libostra-feature-manager-dev libostra-feature-manager1
                libostra-feature-manager1-dbg)
  if(NOT package IN_LIST seen)
    message(FATAL_ERROR "no ${package} package among ${seen}")
  endif()
endforeach()
message(STATUS "DEB packages ${seen}: contents and control data as expected")
build_and_run_consumers("${root}/usr" "DEB packages")
expect_debugger_finds_symbols("${root}/usr" "DEB packages")

# The C library's packages and the C development package alone.
set(c_root "${WORK_DIR}/deb-c-root")
foreach(deb IN LISTS c_only_debs)
  ostra_run(run_output "${DPKG_DEB}" -x "${deb}" "${c_root}")
endforeach()
build_and_run_consumers("${c_root}/usr" "C library and C development DEB packages" C_ONLY)
expect_debugger_finds_symbols("${c_root}/usr" "C library's DEB packages")
