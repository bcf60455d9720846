# Fails unless the shared library's dynamic symbol table defines exactly the
# names of its public interface, each under the symbol version VERSION_NODE
# (or one of several, separated by "|": the C library's later releases add
# nodes).
# For the C++ library: the four functions, the interface's special members,
# its virtual table and its type information. For the C library, given
# HEADER: the functions that header declares. Anything else (our internals,
# Boost, standard-library instances, the C library's own copy of the C++
# runtime) must stay hidden.
#
#   cmake -DLIBRARY=libostra_feature_manager.so -DREADELF=readelf -DVERSION_NODE=OSTRA_1.0
#         [-DHEADER=feature_manager_c.h] -P check_exported_symbols.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptRun.cmake")
ostra_require_arguments(LIBRARY READELF VERSION_NODE)
string(REPLACE "." "\\." node_pattern "(${VERSION_NODE})")

# The dynamic symbol table, demangled: every name the library defines must
# carry the default version VERSION_NODE ("name@@node"); the node's own
# definition is the one absolute symbol.
ostra_run(table "${READELF}" --dyn-syms -W --demangle "${LIBRARY}")
string(REPLACE ";" "\\;" table "${table}")
string(REPLACE "\n" ";" rows "${table}")
set(found "")
set(unversioned "")
foreach(row IN LISTS rows)
  # Num: Value Size Type Bind Vis Ndx Name; the demangled name may hold blanks.
  if(NOT row MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ [A-Z]+ +(GLOBAL|WEAK) +[A-Z]+ +([A-Z0-9]+) (.*)$")
    continue()
  endif()
  set(section "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  # llvm-readelf names the node's definition "node@@node", GNU readelf "node".
  if(section STREQUAL "UND" OR (section STREQUAL "ABS" AND name MATCHES
                                                           "^${node_pattern}(@@${node_pattern})?$"))
    continue()
  endif()
  if(name MATCHES "^(.*)@@${node_pattern}$")
    list(APPEND found "${CMAKE_MATCH_1}")
  else()
    list(APPEND unversioned "${name}")
  endif()
endforeach()
if(unversioned)
  list(JOIN unversioned "\n  " unversioned)
  message(FATAL_ERROR "exported without the default version ${VERSION_NODE}:\n  ${unversioned}")
endif()
list(REMOVE_DUPLICATES found)
list(SORT found)

include("${CMAKE_CURRENT_LIST_DIR}/exported_names.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/expect_same_names.cmake")
if(DEFINED HEADER)
  ostra_c_header_names("${HEADER}" expected)
  ostra_expect_same_names(found expected "exported symbols")
  message(STATUS "the library exports exactly the functions of ${HEADER}, as ${VERSION_NODE}")
  return()
endif()

ostra_cxx_interface_names(expected)
ostra_expect_same_names(found expected "exported symbols")
message(STATUS "the library exports exactly the public interface, as ${VERSION_NODE}")
