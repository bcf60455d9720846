# Fails unless every DLL that LIBRARY imports from is one of SYSTEM_DLLS,
# the DLLs every Windows installation has: a self-contained DLL ships alone.
#
#   cmake -DLIBRARY=x.dll -DOBJDUMP=x86_64-w64-mingw32-objdump -DSYSTEM_DLLS=KERNEL32.dll|msvcrt.dll
#         -P check_dll_imports.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(LIBRARY OBJDUMP SYSTEM_DLLS)
string(REPLACE "|" ";" SYSTEM_DLLS "${SYSTEM_DLLS}")

include("${CMAKE_CURRENT_LIST_DIR}/read_pe_headers.cmake")
ostra_read_pe_headers("${LIBRARY}" dump)

# Windows compares DLL names without regard to case.
string(TOLOWER "${SYSTEM_DLLS}" allowed)
string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${dump}")
set(imports "")
set(foreign "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
  string(STRIP "${name}" name)
  list(APPEND imports "${name}")
  string(TOLOWER "${name}" lower)
  if(NOT lower IN_LIST allowed)
    list(APPEND foreign "${name}")
  endif()
endforeach()
if(NOT imports)
  message(FATAL_ERROR "no import table found in ${LIBRARY}")
endif()
if(foreign)
  list(JOIN foreign ", " foreign)
  message(FATAL_ERROR "${LIBRARY} imports from DLLs that are not part of Windows: ${foreign}")
endif()
list(JOIN imports ", " imports)
message(STATUS "${LIBRARY} imports only system DLLs: ${imports}")
