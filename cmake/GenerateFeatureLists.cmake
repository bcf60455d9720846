# Turns the two feature list files into a C++ source that defines the
# built-in tables. Run as a script:
#   cmake -DALWAYS_ON=<file> -DSUPPRESSIBLE=<file> -DOUTPUT=<file.cc> -P GenerateFeatureLists.cmake
#
# Each file holds one feature path per line; blank lines and lines whose
# first non-blank character is '#' are ignored, and spaces around a path are
# dropped. Everything else is copied into the table exactly as written.

foreach(var ALWAYS_ON SUPPRESSIBLE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateFeatureLists.cmake needs -D${var}=...")
  endif()
endforeach()

# Reads `file` into a list of C string literals in `out_var`.
function(read_feature_paths file out_var)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "feature list not found: ${file}")
  endif()
  file(READ "${file}" content)
  # CMake lists are separated by ';', so it travels as a control character
  # until each line stands alone.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(literals "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" path)
    if(path STREQUAL "" OR path MATCHES "^#")
      continue()
    endif()
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    # Octal escape: the list that collects the literals must not see a ';'.
    string(REPLACE "${semicolon}" "\\073" path "${path}")
    list(APPEND literals "    \"${path}\",\n")
  endforeach()
  set(${out_var} "${literals}" PARENT_SCOPE)
endfunction()

# Emits the definition of one table and its entry count. An empty list still
# needs one element, so it becomes a single null entry, which the loader skips.
function(emit_table name count_name literals out_var)
  list(LENGTH literals count)
  if(count EQUAL 0)
    set(body "    nullptr,\n")
  else()
    string(REPLACE ";" "" body "${literals}")
  endif()
  set(${out_var}
      "const char* const ${name}[] = {\n${body}};\nconst std::size_t ${count_name} = sizeof(${name}) / sizeof(${name}[0]);\n"
      PARENT_SCOPE)
endfunction()

read_feature_paths("${ALWAYS_ON}" always_on)
read_feature_paths("${SUPPRESSIBLE}" suppressible)
emit_table(kAlwaysOnFeaturePaths kAlwaysOnFeaturePathCount "${always_on}" always_on_table)
emit_table(kSuppressibleFeaturePaths kSuppressibleFeaturePathCount "${suppressible}"
           suppressible_table)

set(source "// Generated at build time from the feature list files. Do not edit.\n\n")
string(APPEND source "#include \"state/builtin_feature_lists.h\"\n\nnamespace ostra {\n\n")
string(APPEND source "${always_on_table}\n${suppressible_table}\n}  // namespace ostra\n")

# Rewrite only on change, so an unchanged list does not trigger a rebuild.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
