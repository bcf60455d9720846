# Debug symbols for the binaries that ship stripped. Each binary's debug
# sections are copied, right after it is linked, into a file of its own
# beside it (NAME.debug), and the binary gets a .gnu_debuglink section that
# names that file with its checksum; `strip` keeps the link. A debugger
# (gdb, and the tools that read the same link) finds the file in the folder
# of the binary, so an archive of the symbols unpacked beside the one of the
# binaries gives back every symbol and line.
#
#   ostra_debug_symbols(TARGET): makes TARGET's symbol file when it is
#     linked (called where TARGET is made, as CMake requires).
#   ostra_install_debug_symbols(TARGET COMPONENT DESTINATION): installs it
#     into DESTINATION as part of COMPONENT.
#   ostra_debug_symbols_of_file(FILE OUT_COPY COMPONENT DESTINATION): the same
#     for a binary that is a file to CMake (the MinGW runtime DLLs): a copy of
#     FILE carrying the link, in OUT_COPY, to install in place of FILE.
#
# Only builds with install rules make them; without objcopy none is made.

function(ostra_debug_symbols target)
  if(NOT CMAKE_OBJCOPY OR NOT OSTRA_INSTALL)
    return()
  endif()
  set(binary "$<TARGET_FILE:${target}>")
  add_custom_command(
    TARGET ${target}
    POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${binary}" "${binary}.debug"
    COMMAND "${CMAKE_OBJCOPY}" --remove-section=.gnu_debuglink "${binary}"
    COMMAND "${CMAKE_OBJCOPY}" "--add-gnu-debuglink=${binary}.debug" "${binary}"
    COMMENT "Debug symbols of ${target} into its .debug file"
    VERBATIM)
  set_target_properties(${target} PROPERTIES OSTRA_DEBUG_SYMBOLS ON)
endfunction()

function(ostra_install_debug_symbols target component destination)
  get_target_property(made ${target} OSTRA_DEBUG_SYMBOLS)
  if(made)
    install(FILES "$<TARGET_FILE:${target}>.debug" DESTINATION "${destination}"
            COMPONENT ${component})
  endif()
endfunction()

function(ostra_debug_symbols_of_file file out_copy component destination)
  get_filename_component(name "${file}" NAME)
  set(copy "${PROJECT_BINARY_DIR}/debug-symbols/${name}")
  set(${out_copy} "${file}" PARENT_SCOPE)
  if(NOT CMAKE_OBJCOPY OR NOT OSTRA_INSTALL)
    return()
  endif()
  # objcopy records the symbol file's name as given, so it runs in the
  # folder of both.
  add_custom_command(
    OUTPUT "${copy}" "${copy}.debug"
    COMMAND "${CMAKE_COMMAND}" -E copy "${file}" "${name}"
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${name}" "${name}.debug"
    COMMAND "${CMAKE_OBJCOPY}" --remove-section=.gnu_debuglink "${name}"
    COMMAND "${CMAKE_OBJCOPY}" "--add-gnu-debuglink=${name}.debug" "${name}"
    DEPENDS "${file}"
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/debug-symbols"
    COMMENT "Debug symbols of ${name} into its .debug file"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${name}" target)
  add_custom_target(ostra_debug_symbols_${target} ALL DEPENDS "${copy}" "${copy}.debug")
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/debug-symbols")
  install(FILES "${copy}.debug" DESTINATION "${destination}" COMPONENT ${component})
  set(${out_copy} "${copy}" PARENT_SCOPE)
endfunction()
