# The build identity that the feature list generator derives from the two
# list files: equal exactly when the lists hold the same entries, whatever
# the comments, blank lines and spaces around them; different as soon as an
# entry differs, is added, or moves from one list to the other.
#
#   cmake -DGENERATOR=GenerateFeatureLists.cmake -DWORK_DIR=<dir> -P build_identity_test.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
ostra_require_arguments(GENERATOR WORK_DIR)
file(MAKE_DIRECTORY "${WORK_DIR}")

# The identity the generator writes for lists ALWAYS_ON and SUPPRESSIBLE
# (their contents, with "|" for a line break), in `out_var`.
function(identity_of name always_on suppressible out_var)
  string(REPLACE "|" "\n" always_on "${always_on}")
  string(REPLACE "|" "\n" suppressible "${suppressible}")
  file(WRITE "${WORK_DIR}/${name}_always_on.txt" "${always_on}")
  file(WRITE "${WORK_DIR}/${name}_suppressible.txt" "${suppressible}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DALWAYS_ON=${WORK_DIR}/${name}_always_on.txt"
            "-DSUPPRESSIBLE=${WORK_DIR}/${name}_suppressible.txt" "-DOUTPUT=${WORK_DIR}/${name}.cc"
            -P "${GENERATOR}"
    RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed for ${name}: ${err}")
  endif()
  file(STRINGS "${WORK_DIR}/${name}.cc" line REGEX "kBuiltInListsIdentity")
  if(NOT line MATCHES "\"(always-on\\.[0-9]+\\.suppressible\\.[0-9]+\\.sha256\\.[0-9a-f]+)\"")
    message(FATAL_ERROR "no identity in the output for ${name}: ${line}")
  endif()
  set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

identity_of(base "Canvas|Layers" "Online" base)
string(LENGTH "${base}" length)
if(NOT base MATCHES "^always-on\\.2\\.suppressible\\.1\\.sha256\\.[0-9a-f]+$" OR NOT length EQUAL 98)
  message(FATAL_ERROR "unexpected shape of the identity: ${base}")
endif()

# Lists that hold the same entries.
identity_of(comments "# a comment||  Canvas  |Layers|" "Online|# more" same)
if(NOT same STREQUAL base)
  message(FATAL_ERROR "the same entries gave another identity: ${same} against ${base}")
endif()

# name|always-on|suppressible: each differs from the base in its entries.
foreach(
  case
  "renamed entry;Canvas|Layer;Online"
  "added entry;Canvas|Layers|Brushes;Online"
  "moved entry;Canvas;Layers|Online"
  "letter case;Canvas|layers;Online"
  "joined entries;CanvasLayers;Online"
  "empty suppressible list;Canvas|Layers;")
  list(GET case 0 name)
  list(GET case 1 always_on)
  list(LENGTH case fields)
  set(suppressible "")
  if(fields GREATER 2)
    list(GET case 2 suppressible)
  endif()
  string(MAKE_C_IDENTIFIER "${name}" file_name)
  identity_of(${file_name} "${always_on}" "${suppressible}" other)
  if(other STREQUAL base)
    message(FATAL_ERROR "${name}: the lists differ, the identity does not: ${other}")
  endif()
endforeach()
message(STATUS "the identity follows the lists' entries: ${base}")
