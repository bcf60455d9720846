# What a MinGW-w64 build needs beyond the common build description: the GCC
# runtime DLLs that the library loads, and, when cross-compiling, a Wine
# environment of the build's own in which the tests run.
#
# The library links the GCC runtime dynamically, so that the host and the
# library share one C++ runtime: one heap, one global locale, one set of
# exception types. A product ships these DLLs next to ostra_feature_manager.dll.
# libstdc++ needs the other two.
set(OSTRA_MINGW_RUNTIME_DLL_NAMES libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

set(OSTRA_MINGW_RUNTIME_DLLS "")
foreach(dll IN LISTS OSTRA_MINGW_RUNTIME_DLL_NAMES)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  get_filename_component(dll_path "${dll_path}" REALPATH)
  list(APPEND OSTRA_MINGW_RUNTIME_DLLS "${dll_path}")
endforeach()
unset(dll_path)

# The name a Windows program of this build uses for a path of the build
# machine: the native name on Windows, and under Wine the name on drive Z:,
# which is the root of the file system.
function(ostra_windows_path out path)
  if(CMAKE_HOST_WIN32)
    file(TO_NATIVE_PATH "${path}" path)
  else()
    string(REPLACE "/" "\\" path "${path}")
    set(path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR OR NOT OSTRA_BUILD_TESTS)
  return()
endif()

# Every Windows program of this build runs through one script that gives Wine
# a prefix inside the build tree (the user's own Wine setup is neither read
# nor changed), silences Wine's own messages, and lets the programs find the library and
# the runtime DLLs. CTest and try_run use it.
set(OSTRA_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine-prefix")
set(OSTRA_WINE_COMMAND "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(dll_dirs "${PROJECT_BINARY_DIR}/src")
foreach(dll IN LISTS OSTRA_MINGW_RUNTIME_DLLS)
  get_filename_component(dir "${dll}" DIRECTORY)
  list(APPEND dll_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
set(wine_dirs "")
foreach(dir IN LISTS dll_dirs)
  ostra_windows_path(dir "${dir}")
  list(APPEND wine_dirs "${dir}")
endforeach()
list(JOIN wine_dirs ";" OSTRA_WINE_DLL_PATH)
list(JOIN OSTRA_WINE_COMMAND "\" \"" OSTRA_WINE_COMMAND_QUOTED)
# Wine starts its server on demand and stops it the moment the last program
# ends, so a program that starts just then fails to connect. Starting the
# server beforehand with a few seconds' grace closes that window while tests
# follow one another.
list(GET OSTRA_WINE_COMMAND 0 wine)
get_filename_component(wine_dir "${wine}" DIRECTORY)
find_program(OSTRA_WINESERVER NAMES wineserver64 wineserver HINTS "${wine_dir}" REQUIRED)
unset(wine)
unset(wine_dir)
set(OSTRA_WINE_RUNNER "${PROJECT_BINARY_DIR}/run-under-wine.sh")
configure_file("${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh.in" "${OSTRA_WINE_RUNNER}" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTRA_WINE_RUNNER}")
unset(dll_dirs)
unset(wine_dirs)

# Starting Wine in a new prefix sets the prefix up, which takes a while. Do it
# once, while building, so that no test pays for it or races another to it.
set(prefix_stamp "${OSTRA_WINE_PREFIX}/.initialised")
add_custom_command(
  OUTPUT "${prefix_stamp}"
  COMMAND "${OSTRA_WINE_RUNNER}" wineboot --init
  COMMAND "${CMAKE_COMMAND}" -E touch "${prefix_stamp}"
  COMMENT "Setting up the Wine prefix for the tests"
  VERBATIM)
add_custom_target(ostra_wine_prefix ALL DEPENDS "${prefix_stamp}")
unset(prefix_stamp)
