# Fails unless the DLL LIBRARY carries a VERSIONINFO resource with the
# project version VERSION as file and product version (numbers and text), a
# file description, its own file name as original file name, the product's
# name, its authors as company and their copyright with the licence, and the
# build identity that ostra_build_id() returns (the version, "+", the
# compiled-in lists' sizes and digest). windres
# decompiles the DLL's resources into resource script text.
#
#   cmake -DLIBRARY=x.dll -DWINDRES=x86_64-w64-mingw32-windres -DVERSION=1.2.3 -P check_version_resource.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(LIBRARY WINDRES VERSION)

execute_process(COMMAND "${WINDRES}" --input-format=coff --output-format=rc -i "${LIBRARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE script ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${LIBRARY}: ${err}")
endif()

get_filename_component(file_name "${LIBRARY}" NAME)
string(REPLACE "." ", " version_numbers "${VERSION}, 0")
set(expectations
    "FILEVERSION ${version_numbers}\n"
    "PRODUCTVERSION ${version_numbers}\n"
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    "VALUE \"OriginalFilename\", \"${file_name}\""
    "VALUE \"ProductName\", \"ostra feature manager\""
    "VALUE \"CompanyName\", \"the ostra authors\""
    "VALUE \"LegalCopyright\", \"Copyright (c) the ostra authors. MIT License.\"")
foreach(expected IN LISTS expectations)
  string(FIND "${script}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file_name}: no '${expected}' in its version resource:\n${script}")
  endif()
endforeach()
if(NOT script MATCHES "VALUE \"FileDescription\", \"([^\"]+)\"")
  message(FATAL_ERROR "${file_name}: no file description in its version resource:\n${script}")
endif()
set(description "${CMAKE_MATCH_1}")
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT script MATCHES "VALUE \"BuildId\", \"${version_pattern}\\+always-on\\.[0-9]+\\.suppressible\\.[0-9]+\\.sha256\\.[0-9a-f]+\"")
  message(FATAL_ERROR "${file_name}: no build identity in its version resource:\n${script}")
endif()
message(STATUS "${file_name} ${VERSION}: ${description}")
