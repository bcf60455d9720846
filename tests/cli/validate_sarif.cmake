# Runs check on documents with every kind of finding (a rejected one and a
# file that cannot be read included) and validates the SARIF it writes with
# the SARIF Multitool, which must report no error and no warning, under
# both its own rules and those of GitHub's code scanning.
#
#   cmake -DTOOL=<exe> -DMULTITOOL=<exe or empty> -DDATA_DIR=<dir>
#         -DWORK_DIR=<dir> -P validate_sarif.cmake
#
# Without the Multitool (scripts/install-deps.sh sarif installs it) the
# test says so and is skipped, unless the environment sets
# OSTRA_REQUIRE_SARIF_MULTITOOL (CI's leg of the tool's outputs does).

if(NOT MULTITOOL OR NOT EXISTS "${MULTITOOL}")
  if(DEFINED ENV{OSTRA_REQUIRE_SARIF_MULTITOOL})
    message(FATAL_ERROR "the SARIF Multitool is required but not found: run scripts/install-deps.sh sarif")
  endif()
  message("SARIF Multitool not found: run scripts/install-deps.sh sarif; skipped")
  return()
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")

# Validates the SARIF check writes with ARGN, run in DATA_DIR with
# standard input from INPUT.
function(validate name input)
  set(sarif "${WORK_DIR}/${name}.sarif")
  execute_process(
    COMMAND "${TOOL}" check ${ARGN} --format sarif
    WORKING_DIRECTORY "${DATA_DIR}"
    INPUT_FILE "${input}"
    OUTPUT_FILE "${sarif}"
    ERROR_QUIET)
  execute_process(
    COMMAND "${MULTITOOL}" validate "${sarif}" --output "${WORK_DIR}/${name}.validation.sarif"
            --log ForceOverwrite --rule-kind "Sarif;Gh"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR out MATCHES "(warning|error) (SARIF|GH)[0-9]" OR err MATCHES "(warning|error) (SARIF|GH)[0-9]")
    message(FATAL_ERROR "the SARIF Multitool finds fault with check's output (${name}):\n${out}${err}")
  endif()
endfunction()

validate(check "${DATA_DIR}/empty.xml" mistakes.xml lint.xml code-points.xml unclosed.xml
         missing.xml --contexts product.contexts)
# Findings on the document as a whole (an empty file, empty standard
# input), and a file named by its absolute path.
validate(whole "${DATA_DIR}/empty.xml" empty.xml -)
validate(absolute "${DATA_DIR}/empty.xml" "${DATA_DIR}/lint.xml" "${DATA_DIR}/empty.xml")
# Names with control characters and bytes that are not UTF-8, in messages
# and fixes.
validate(odd "${DATA_DIR}/empty.xml" odd-names.xml)
