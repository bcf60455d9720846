# Proves that a folder holding the host, ostra_feature_manager.dll and the
# runtime DLLs shipped beside it is all a Windows machine needs: the host
# runs from there with no search path leading to the compiler's own copies,
# and fails as soon as any one of the shipped DLLs is missing (which also
# shows that nothing outside the folder stands in for it).
#
#   cmake -DWINE=wine64 -DWINESERVER=wineserver -DWINE_PREFIX=... -DHOST=windows_host.exe -DLIBRARY=ostra_feature_manager.dll
#         -DRUNTIME_DLLS=a.dll|b.dll -DCONFIG=features.xml -DFOLDER=... -P run_from_shipped_folder.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(WINE WINESERVER WINE_PREFIX HOST LIBRARY RUNTIME_DLLS CONFIG FOLDER)
string(REPLACE "|" ";" WINE "${WINE}")
string(REPLACE "|" ";" RUNTIME_DLLS "${RUNTIME_DLLS}")

set(shipped_dlls "${LIBRARY}" ${RUNTIME_DLLS})
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${HOST}" ${shipped_dlls} "${CONFIG}" DESTINATION "${FOLDER}")

get_filename_component(host_name "${HOST}" NAME)
get_filename_component(config_name "${CONFIG}" NAME)
string(REPLACE "/" "\\" config_path "Z:${FOLDER}/${config_name}")

# Runs the host from the folder in a clean Wine environment, with Wine's
# messages limited to `debug`; sets `rc` and `output` in the caller.
macro(run_host debug)
  # As run-under-wine.sh does: a server with some grace, so that this run
  # cannot meet the server of a test that just ended as it shuts down. The
  # server it starts lives on in the background, so it must not hold a pipe
  # of ours: this call would wait for the pipe to close, and the server, with
  # no program coming, would never close it.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${WINE_PREFIX}" "${WINESERVER}" -p5
                  OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  execute_process(
    COMMAND
      "${CMAKE_COMMAND}" -E env --unset=WINEPATH --unset=WINEDLLPATH "WINEPREFIX=${WINE_PREFIX}"
      "WINEDEBUG=${debug}" "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d" ${WINE}
      "${FOLDER}/${host_name}" "${config_path}"
    WORKING_DIRECTORY "${FOLDER}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
endmacro()

run_host(-all)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the host failed from the shipped folder (exit ${rc}):\n${output}")
endif()
message(STATUS "runs from a folder holding only what ships:\n${output}")

set(aside "${FOLDER}-aside")
file(REMOVE_RECURSE "${aside}")
file(MAKE_DIRECTORY "${aside}")
foreach(dll IN LISTS shipped_dlls)
  get_filename_component(dll_name "${dll}" NAME)
  file(RENAME "${FOLDER}/${dll_name}" "${aside}/${dll_name}")
  # The loader's errors name the DLL it could not find.
  run_host(-all,err+module)
  file(RENAME "${aside}/${dll_name}" "${FOLDER}/${dll_name}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the host still runs without ${dll_name}: Wine finds a copy outside "
                        "the folder, so this test proves nothing\n${output}")
  endif()
  string(FIND "${output}" "Library ${dll_name} (which is needed by" reported)
  if(reported EQUAL -1)
    message(FATAL_ERROR "without ${dll_name} the host fails (exit ${rc}), but not for want "
                        "of it:\n${output}")
  endif()
  message(STATUS "without ${dll_name} the host does not start, as expected")
endforeach()
file(REMOVE_RECURSE "${aside}")
