# Fails unless the shared library's dynamic symbol table defines exactly the
# names of its public interface, each under the symbol version VERSION_NODE.
# For the C++ library: the four functions, the interface's special members,
# its virtual table and its type information. For the C library, given
# HEADER: the functions that header declares. Anything else (our internals,
# Boost, standard-library instances, the C library's own copy of the C++
# runtime) must stay hidden.
#
#   cmake -DLIBRARY=libostra_feature_manager.so -DNM=nm -DVERSION_NODE=OSTRA_1.0
#         [-DHEADER=feature_manager_c.h] -P check_exported_symbols.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(LIBRARY NM VERSION_NODE)

execute_process(COMMAND "${NM}" -D -C --defined-only --with-symbol-versions --format=posix
                        "${LIBRARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed: ${err}")
endif()

# Each line is "<name>@@<version> <type> <value> [<size>]"; the demangled
# name may hold blanks, so cut the last fields off the end. The version
# node's own definition is the one absolute symbol named like the node.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
set(unversioned "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " [A-Za-z] [0-9a-fA-F]+( [0-9a-fA-F]*)? *$" "" name "${line}")
  if(name STREQUAL "${VERSION_NODE}" OR name STREQUAL "${VERSION_NODE}@@${VERSION_NODE}")
    continue()
  endif()
  string(FIND "${name}" "@@${VERSION_NODE}" at REVERSE)
  string(LENGTH "${name}" length)
  string(LENGTH "@@${VERSION_NODE}" suffix_length)
  math(EXPR expected_at "${length} - ${suffix_length}")
  if(at EQUAL -1 OR NOT at EQUAL expected_at)
    list(APPEND unversioned "${name}")
    continue()
  endif()
  string(SUBSTRING "${name}" 0 ${at} name)
  list(APPEND found "${name}")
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
