# Turns the two feature list files into a C++ source that defines the
# built-in tables. Run as a script:
#   cmake -DALWAYS_ON=<file> -DSUPPRESSIBLE=<file> -DOUTPUT=<file.cc>
#         [-DRESOURCE_HEADER=<file.h> -DVERSION=<x.y.z>] -P GenerateFeatureLists.cmake
#
# With RESOURCE_HEADER it also writes the build identity that ostra_build_id()
# returns (VERSION "+" the lists' identity) as the macro OSTRA_BUILD_ID_TEXT,
# for the Windows version resource.
#
# Each file holds one feature path per line. A UTF-8 byte-order mark at the
# start of the file is dropped; spaces, tabs and carriage returns around a
# line are dropped; a line that is then empty or starts with '#' is skipped.
# Everything else becomes a table entry holding exactly the line's bytes,
# whatever they are.
#
# The text never passes through a CMake list or string command that could
# read it: '[', ']', '\', ';' and '$' all mean something there. The file is
# read as hexadecimal digits, handled two digits per byte, and each entry is
# written as a string literal of octal escapes. An octal escape takes at most
# three digits, so unlike a hexadecimal one it cannot swallow the next byte.

include("${CMAKE_CURRENT_LIST_DIR}/OstraScriptArguments.cmake")
ostra_require_arguments(ALWAYS_ON SUPPRESSIBLE OUTPUT)

set(byte_order_mark "efbbbf")
set(line_feed "0a")
set(comment_mark "23")
# Space, tab and carriage return.
set(blank_pattern "(20|09|0d)")

# `hex_line` (two hex digits per byte) as a C string literal of octal escapes.
function(octal_literal hex_line out_var)
  string(REGEX MATCHALL ".." bytes "${hex_line}")
  set(literal "")
  foreach(byte IN LISTS bytes)
    math(EXPR value "0x${byte}")
    math(EXPR high "${value} >> 6")
    math(EXPR middle "(${value} >> 3) & 7")
    math(EXPR low "${value} & 7")
    string(APPEND literal "\\${high}${middle}${low}")
  endforeach()
  set(${out_var} "\"${literal}\"" PARENT_SCOPE)
endfunction()

# `hex_line` without the blanks around it. Both patterns stay on byte
# boundaries: the leading one is anchored at the start and consumes whole
# pairs; a trailing match that started inside a byte would leave an odd
# number of digits before the even end, which pairs cannot fill.
function(strip_blanks hex_line out_var)
  string(REGEX REPLACE "^${blank_pattern}+" "" hex_line "${hex_line}")
  string(REGEX REPLACE "${blank_pattern}+$" "" hex_line "${hex_line}")
  set(${out_var} "${hex_line}" PARENT_SCOPE)
endfunction()

# Reads `file` into the table entries, one "    <literal>,\n" per listed
# path, concatenated in `out_var`, their number in `count_var`, and their
# bytes in hexadecimal, one entry per line, in `hex_var`.
function(read_feature_paths file out_var count_var hex_var)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "feature list not found: ${file}")
  endif()
  file(READ "${file}" hex HEX)
  string(TOLOWER "${hex}" hex)
  string(FIND "${hex}" "${byte_order_mark}" mark_at)
  if(mark_at EQUAL 0)
    string(LENGTH "${byte_order_mark}" mark_length)
    string(SUBSTRING "${hex}" ${mark_length} -1 hex)
  endif()
  # A list of two-digit items is safe: no item can hold a list separator.
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(entries "")
  set(entries_hex "")
  set(count 0)
  set(line "")
  # The extra line feed ends a last line that has none of its own.
  foreach(byte IN LISTS bytes ITEMS ${line_feed})
    if(NOT byte STREQUAL line_feed)
      string(APPEND line "${byte}")
      continue()
    endif()
    strip_blanks("${line}" path)
    set(line "")
    string(SUBSTRING "${path}" 0 2 first_byte)
    if(path STREQUAL "" OR first_byte STREQUAL comment_mark)
      continue()
    endif()
    octal_literal("${path}" literal)
    string(APPEND entries "    ${literal},\n")
    string(APPEND entries_hex "${path}\n")
    math(EXPR count "${count} + 1")
  endforeach()
  set(${out_var} "${entries}" PARENT_SCOPE)
  set(${count_var} ${count} PARENT_SCOPE)
  set(${hex_var} "${entries_hex}" PARENT_SCOPE)
endfunction()

# Emits the definition of one table and its entry count. An empty list still
# needs one element, so it becomes a single null entry, which the loader skips.
function(emit_table name count_name entries count out_var)
  if(count EQUAL 0)
    set(entries "    nullptr,\n")
  endif()
  set(${out_var}
      "const char* const ${name}[] = {\n${entries}};\nconst std::size_t ${count_name} = sizeof(${name}) / sizeof(${name}[0]);\n"
      PARENT_SCOPE)
endfunction()

read_feature_paths("${ALWAYS_ON}" always_on always_on_count always_on_hex)
read_feature_paths("${SUPPRESSIBLE}" suppressible suppressible_count suppressible_hex)
emit_table(kAlwaysOnFeaturePaths kAlwaysOnFeaturePathCount "${always_on}" ${always_on_count}
           always_on_table)
emit_table(kSuppressibleFeaturePaths kSuppressibleFeaturePathCount "${suppressible}"
           ${suppressible_count} suppressible_table)

# The lists' identity: both sizes and a digest of every entry, list by list,
# so that builds from lists that differ in any entry tell themselves apart.
# A hexadecimal entry holds no line feed, so the digested text is
# unambiguous.
string(SHA256 lists_digest "always-on\n${always_on_hex}suppressible\n${suppressible_hex}")
set(lists_identity "always-on.${always_on_count}.suppressible.${suppressible_count}.sha256.${lists_digest}")

set(source "// Generated at build time from the feature list files. Do not edit.\n\n")
string(APPEND source "#include \"state/builtin_feature_lists.h\"\n\nnamespace ostra {\n\n")
string(APPEND source "${always_on_table}\n${suppressible_table}\n")
string(APPEND source "const char kBuiltInListsIdentity[] = \"${lists_identity}\";\n")
string(APPEND source "\n}  // namespace ostra\n")

# Rewrite only on change, so an unchanged list does not trigger a rebuild.
function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" previous)
    if(previous STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

write_if_changed("${OUTPUT}" "${source}")
if(DEFINED RESOURCE_HEADER)
  write_if_changed("${RESOURCE_HEADER}"
                   "// Generated at build time from the feature list files. Do not edit.\n#define OSTRA_BUILD_ID_TEXT \"${VERSION}+${lists_identity}\"\n")
endif()
