# ostra_add_feature_paths(<target> CONFIG <file>... [LANGUAGE <language>...]
#                         [NAME <name>] [OUTPUT_DIRECTORY <dir>]
#                         [NAMESPACE <namespace>] [PREFIX <prefix>] [NO_BUILTIN_LISTS])
#
# Generates, with `ostra-features codegen`, source that names every feature
# path the CONFIG files declare (and the library's built-in lists hold,
# unless NO_BUILTIN_LISTS), and makes <target> depend on it: the files are
# made again whenever a CONFIG file or the tool changes, so a path removed
# from the configuration fails the build where the code still uses it.
#
#   LANGUAGE          cpp (the default), c, python, typescript, javascript:
#                     one file each, <name>.h, <name>_c.h, <name>.py,
#                     <name>.ts, <name>.mjs
#   NAME              the files' name (default feature_paths)
#   OUTPUT_DIRECTORY  where they go (default <binary dir>/<target>_feature_paths),
#                     which becomes an include directory of <target> unless
#                     it is a custom target (one for Python or TypeScript alone)
#   NAMESPACE         the C++ namespace (default feature_paths)
#   PREFIX            the start of every C, Python, TypeScript and JavaScript
#                     name (default OSTRA_FEATURE_ for C, none for the others)
#
# The tool is OSTRA_FEATURES_TOOL when set (a program or an executable
# target), else the installed package's ostra::features.
#
#   find_package(ostra_feature_manager 1 CONFIG REQUIRED COMPONENTS CXX Tools)
#   add_executable(host host.cc)
#   target_link_libraries(host PRIVATE ostra::feature_manager)
#   ostra_add_feature_paths(host CONFIG features.xml)
#   # host.cc: #include "feature_paths.h" ... feature_paths::Tools::kRuler
function(ostra_add_feature_paths target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_BUILTIN_LISTS" "NAME;OUTPUT_DIRECTORY;NAMESPACE;PREFIX"
                        "CONFIG;LANGUAGE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostra_add_feature_paths: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "ostra_add_feature_paths: ${target} is not a target")
  endif()
  if(NOT arg_CONFIG)
    message(FATAL_ERROR "ostra_add_feature_paths: name at least one CONFIG file")
  endif()
  if(DEFINED OSTRA_FEATURES_TOOL)
    set(tool "${OSTRA_FEATURES_TOOL}")
  elseif(TARGET ostra::features)
    set(tool ostra::features)
  else()
    message(FATAL_ERROR "ostra_add_feature_paths: ostra-features is not installed with this package "
                        "(its Tools component); set OSTRA_FEATURES_TOOL to the program")
  endif()
  if(NOT arg_LANGUAGE)
    set(arg_LANGUAGE cpp)
  endif()
  if(NOT arg_NAME)
    set(arg_NAME feature_paths)
  endif()
  if(NOT arg_OUTPUT_DIRECTORY)
    set(arg_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${target}_feature_paths")
  endif()
  set(configs "")
  foreach(config IN LISTS arg_CONFIG)
    get_filename_component(config "${config}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND configs "${config}")
  endforeach()
  set(options "")
  if(arg_NO_BUILTIN_LISTS)
    list(APPEND options --no-builtin-lists)
  endif()
  set(tool_depends "")
  if(TARGET "${tool}")
    get_target_property(imported "${tool}" IMPORTED)
    if(imported)
      set(tool_depends "$<TARGET_FILE:${tool}>")
    else()
      set(tool_depends "${tool}")
    endif()
  endif()
  foreach(language IN LISTS arg_LANGUAGE)
    set(language_options ${options})
    if(language STREQUAL "cpp")
      set(file "${arg_NAME}.h")
      if(arg_NAMESPACE)
        list(APPEND language_options --namespace "${arg_NAMESPACE}")
      endif()
    elseif(language MATCHES "^(c|python|typescript|javascript)$")
      set(suffix_c "_c.h")
      set(suffix_python ".py")
      set(suffix_typescript ".ts")
      set(suffix_javascript ".mjs")
      set(file "${arg_NAME}${suffix_${language}}")
      if(DEFINED arg_PREFIX)
        list(APPEND language_options "--prefix=${arg_PREFIX}")
      endif()
    else()
      message(FATAL_ERROR "ostra_add_feature_paths: unknown LANGUAGE ${language} "
                          "(cpp, c, python, typescript, javascript)")
    endif()
    set(output "${arg_OUTPUT_DIRECTORY}/${file}")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${arg_OUTPUT_DIRECTORY}"
      COMMAND ${tool} codegen ${configs} --language ${language} ${language_options} --output
              "${output}"
      DEPENDS ${configs} ${tool_depends}
      COMMENT "Naming the feature paths of ${arg_CONFIG} in ${file}"
      VERBATIM)
    target_sources(${target} PRIVATE "${output}")
  endforeach()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "UTILITY")
    target_include_directories(${target} PRIVATE "${arg_OUTPUT_DIRECTORY}")
  endif()
endfunction()
