# Fails unless the DLL's export table holds exactly the names that its
# module-definition file DEF_FILE lists: for ostra_feature_manager.dll the C++
# interface under its decorated names, for ostra_feature_manager_c.dll the
# undecorated C functions. Nothing of our internals, of Boost or of the
# standard library.
#
#   cmake -DLIBRARY=ostra_feature_manager.dll -DOBJDUMP=x86_64-w64-mingw32-objdump
#         -DDEF_FILE=feature_manager.def -P check_dll_exports.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(LIBRARY OBJDUMP DEF_FILE)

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

include("${CMAKE_CURRENT_LIST_DIR}/../def_file_names.cmake")
ostra_def_file_names("${DEF_FILE}" expected)

include("${CMAKE_CURRENT_LIST_DIR}/../expect_same_names.cmake")
ostra_expect_same_names(found expected "exported names")
message(STATUS "${dll_name} exports exactly the names of ${DEF_FILE}")
