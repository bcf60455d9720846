# Fails unless the shared library's dynamic symbol table defines exactly the
# names of its public interface. For the C++ library: the four functions, the
# interface's special members, its virtual table and its type information.
# For the C library, given DEF_FILE: the functions that module-definition
# file lists. Anything else (our internals, Boost or standard-library
# instances) must stay hidden.
#
#   cmake -DLIBRARY=libostra_feature_manager.so -DNM=nm [-DDEF_FILE=x.def] -P check_exported_symbols.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(LIBRARY NM)

execute_process(COMMAND "${NM}" -D -C --defined-only --format=posix "${LIBRARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed: ${err}")
endif()

# Each line is "<name> <type> <value> [<size>]"; the demangled name may hold
# blanks, so cut the last fields off the end.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " [A-Za-z] [0-9a-fA-F]+( [0-9a-fA-F]+)?$" "" name "${line}")
  list(APPEND found "${name}")
endforeach()
list(REMOVE_DUPLICATES found)
list(SORT found)

if(DEFINED DEF_FILE)
  include("${CMAKE_CURRENT_LIST_DIR}/def_file_names.cmake")
  ostra_def_file_names("${DEF_FILE}" expected)
  include("${CMAKE_CURRENT_LIST_DIR}/expect_same_names.cmake")
  ostra_expect_same_names(found expected "exported symbols")
  message(STATUS "the library exports exactly the functions of ${DEF_FILE}")
  return()
endif()

set(string "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >")
set(expected
    "ostra::DeinitFeatureManager()"
    "ostra::GetFeatureManager()"
    "ostra::IFeatureManager::IFeatureManager()"
    "ostra::IFeatureManager::IFeatureManager(ostra::IFeatureManager const&)"
    "ostra::IFeatureManager::operator=(ostra::IFeatureManager const&)"
    "ostra::IFeatureManager::~IFeatureManager()"
    "ostra::InitFeatureManager(${string} const&, ${string} const&, ${string} const&, ${string} const&, int)"
    "ostra::InitFeatureManager(std::istream&, ${string} const&, ${string} const&, ${string} const&, int)"
    "typeinfo for ostra::IFeatureManager"
    "typeinfo name for ostra::IFeatureManager"
    "vtable for ostra::IFeatureManager")
list(SORT expected)

include("${CMAKE_CURRENT_LIST_DIR}/expect_same_names.cmake")
ostra_expect_same_names(found expected "exported symbols")
message(STATUS "the library exports exactly the public interface")
