# Validates the bundled example and every example document of the
# configuration page against the schema with xmllint.
#
#   cmake -DXMLLINT=<exe> -DSCHEMA=<xsd> -DEXAMPLE=<xml> -DPAGE=<md>
#         -DWORK_DIR=<dir> -P validate_schema.cmake
#
# An example that is not well-formed XML at all (the page shows some that
# the library's lenient reader loads or rejects) cannot be validated by any
# schema; it is named and left out. The page also shows what the library
# skips or reads as off on purpose (a repeated path, a Property without a
# name, enabled="true"), which the schema flags as an editor should: an
# example may fail only on those constraints, never on an element or an
# attribute the schema does not know.

file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${PAGE}" page)
# CMake lists are separated by ';', which documents may hold.
string(REPLACE ";" "<semicolon>" page "${page}")
string(REGEX MATCHALL "```xml\n[^`]*```" blocks "${page}")

set(documents "${EXAMPLE}")
set(index 0)
foreach(block IN LISTS blocks)
  math(EXPR index "${index} + 1")
  string(REGEX REPLACE "^```xml\n" "" block "${block}")
  string(REGEX REPLACE "```$" "" block "${block}")
  string(REPLACE "<semicolon>" ";" block "${block}")
  set(document "${WORK_DIR}/example-${index}.xml")
  file(WRITE "${document}" "${block}")
  execute_process(COMMAND "${XMLLINT}" --noout --nonet "${document}" RESULT_VARIABLE well_formed
                  OUTPUT_QUIET ERROR_QUIET)
  if(well_formed EQUAL 0)
    list(APPEND documents "${document}")
  else()
    message(STATUS "example ${index} of ${PAGE} is not well-formed XML; not validated")
  endif()
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "no example documents found in ${PAGE}")
endif()

execute_process(COMMAND "${XMLLINT}" --noout --nonet --schema "${SCHEMA}" "${EXAMPLE}"
                RESULT_VARIABLE valid OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT valid EQUAL 0)
  message(FATAL_ERROR "the bundled example does not validate against ${SCHEMA}:\n${out}${err}")
endif()
execute_process(COMMAND "${XMLLINT}" --noout --nonet --schema "${SCHEMA}" ${documents}
                RESULT_VARIABLE valid OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\n" ";" lines "${err}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "Schemas validity error")
    continue()
  endif()
  if(NOT line MATCHES "identity-constraint|is required but missing|facet 'enumeration'|facet 'minLength'")
    message(FATAL_ERROR "an example does not validate against ${SCHEMA}:\n${line}")
  endif()
endforeach()
