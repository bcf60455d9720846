# Fails unless the DLL's export table holds exactly the public interface,
# under its decorated (mangled) names: the four functions and the
# interface's special members, virtual table and type information. No plain
# names, nothing of our internals, of Boost or of the standard library.
#
#   cmake -DLIBRARY=ostra_feature_manager.dll -DOBJDUMP=x86_64-w64-mingw32-objdump -P check_dll_exports.cmake
foreach(var LIBRARY OBJDUMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_dll_exports.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" RESULT_VARIABLE result OUTPUT_VARIABLE dump
                ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed: ${err}")
endif()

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

# std::string is std::__cxx11::basic_string<char, ...>.
set(string "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")
set(expected
    # ostra::IFeatureManager::IFeatureManager(), complete and base object
    _ZN5ostra15IFeatureManagerC1Ev
    _ZN5ostra15IFeatureManagerC2Ev
    # ostra::IFeatureManager::IFeatureManager(ostra::IFeatureManager const&)
    _ZN5ostra15IFeatureManagerC1ERKS0_
    _ZN5ostra15IFeatureManagerC2ERKS0_
    # ostra::IFeatureManager::~IFeatureManager(): deleting, complete, base object
    _ZN5ostra15IFeatureManagerD0Ev
    _ZN5ostra15IFeatureManagerD1Ev
    _ZN5ostra15IFeatureManagerD2Ev
    # ostra::IFeatureManager::operator=(ostra::IFeatureManager const&)
    _ZN5ostra15IFeatureManageraSERKS0_
    # vtable for ostra::IFeatureManager
    _ZTVN5ostra15IFeatureManagerE
    # typeinfo for ostra::IFeatureManager: hosts that derive from the
    # interface, or dynamic_cast through it, refer to it
    _ZTIN5ostra15IFeatureManagerE
    # ostra::InitFeatureManager(std::istream&, std::string const&, x3, int)
    _ZN5ostra18InitFeatureManagerERSiRK${string}S8_S8_i
    # ostra::InitFeatureManager(std::string const&, std::string const& x3, int)
    _ZN5ostra18InitFeatureManagerERK${string}S7_S7_S7_i
    # ostra::GetFeatureManager()
    _ZN5ostra17GetFeatureManagerEv
    # ostra::DeinitFeatureManager()
    _ZN5ostra20DeinitFeatureManagerEv)
list(SORT expected)

include("${CMAKE_CURRENT_LIST_DIR}/../expect_same_names.cmake")
ostra_expect_same_names(found expected "exported names")
message(STATUS "${dll_name} exports exactly the public interface")
