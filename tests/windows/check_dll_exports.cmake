# Fails unless the DLL's export table holds exactly the names its interface
# names: for ostra_feature_manager.dll (INTERFACE=cxx) the C++ interface
# under its decorated names, which CXXFILT demangles; for
# ostra_feature_manager_c.dll (HEADER=feature_manager_c.h) the undecorated
# functions the header declares. Nothing of our internals, of Boost or of
# the standard library. Given DEF_FILE, the module-definition file that the
# link wrote must list the same names.
#
#   cmake -DLIBRARY=ostra_feature_manager.dll -DOBJDUMP=x86_64-w64-mingw32-objdump
#         (-DINTERFACE=cxx -DCXXFILT=x86_64-w64-mingw32-c++filt | -DHEADER=x.h [-DDEF_FILE=x.def])
#         -P check_dll_exports.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(LIBRARY OBJDUMP)

include("${CMAKE_CURRENT_LIST_DIR}/read_pe_headers.cmake")
ostra_read_pe_headers("${LIBRARY}" dump)

# The table's own name is the file name that hosts' import libraries record.
get_filename_component(dll_name "${LIBRARY}" NAME)
if(NOT dump MATCHES "\nName[ \t]+[0-9a-fA-F]+ ([^\n]*)\n")
  message(FATAL_ERROR "no export table in ${LIBRARY}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL dll_name)
  message(FATAL_ERROR "the export table names the DLL '${CMAKE_MATCH_1}', not '${dll_name}'")
endif()

# The names follow "[Ordinal/Name Pointer] Table", one "\t[  n] name" per
# line, up to the next blank line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
  message(FATAL_ERROR "no export names in the objdump output of ${LIBRARY}")
endif()
string(SUBSTRING "${dump}" ${start} -1 names_part)
string(FIND "${names_part}" "\n\n" end)
string(SUBSTRING "${names_part}" 0 ${end} names_part)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${names_part}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND found "${name}")
endforeach()
list(SORT found)

include("${CMAKE_CURRENT_LIST_DIR}/../exported_names.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../expect_same_names.cmake")
if(INTERFACE STREQUAL "cxx")
  ostra_require_arguments(CXXFILT)
  list(JOIN found "\n" mangled)
  # c++filt reads the names from its standard input.
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${dll_name}.exports" "${mangled}\n")
  execute_process(COMMAND "${CXXFILT}" INPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/${dll_name}.exports"
                  RESULT_VARIABLE result OUTPUT_VARIABLE demangled ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed: ${err}")
  endif()
  string(STRIP "${demangled}" demangled)
  # c++filt spells out the standard typedefs that nm -C abbreviates.
  string(REPLACE "std::basic_istream<char, std::char_traits<char> >" "std::istream" demangled
                 "${demangled}")
  string(REPLACE "\n" ";" found "${demangled}")
  # The constructors' and destructor's variants (complete, base object,
  # deleting) demangle alike.
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  ostra_cxx_interface_names(expected PE)
  ostra_expect_same_names(found expected "exported names")
  message(STATUS "${dll_name} exports exactly the C++ interface")
  return()
endif()

ostra_require_arguments(HEADER)
ostra_c_header_names("${HEADER}" expected)
ostra_expect_same_names(found expected "exported names")
if(DEFINED DEF_FILE)
  include("${CMAKE_CURRENT_LIST_DIR}/../def_file_names.cmake")
  ostra_def_file_names("${DEF_FILE}" listed)
  ostra_expect_same_names(listed expected "names of ${DEF_FILE}")
endif()
message(STATUS "${dll_name} exports exactly the functions of ${HEADER}")
