# What each library must export, stated once for the export checks of the
# Linux libraries and of the Windows DLLs.
#
# ostra_cxx_interface_names(OUT_VAR [PE]): the demangled names of the C++
# interface: the four functions, the interface's special members, its
# virtual table and its type information, sorted. With PE, as a DLL exports
# them: the type information without its name string, which MinGW's runtime
# compares by content and every module keeps a copy of.
function(ostra_cxx_interface_names out_var)
  set(string "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >")
  set(names
      "ostra::DeinitFeatureManager()"
      "ostra::GetFeatureManager()"
      "ostra::IFeatureManager::IFeatureManager()"
      "ostra::IFeatureManager::IFeatureManager(ostra::IFeatureManager const&)"
      "ostra::IFeatureManager::operator=(ostra::IFeatureManager const&)"
      "ostra::IFeatureManager::~IFeatureManager()"
      "ostra::InitFeatureManager(${string} const&, ${string} const&, ${string} const&, ${string} const&, int)"
      "ostra::InitFeatureManager(std::istream&, ${string} const&, ${string} const&, ${string} const&, int)"
      "typeinfo for ostra::IFeatureManager"
      "typeinfo name for ostra::IFeatureManager"
      "vtable for ostra::IFeatureManager")
  if(ARGV1 STREQUAL "PE")
    list(REMOVE_ITEM names "typeinfo name for ostra::IFeatureManager")
  endif()
  list(SORT names)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# ostra_c_header_names(HEADER OUT_VAR): the functions that the C header
# HEADER declares with OSTRA_C_API, sorted: the header is the one statement
# of the C library's exports, and the DLL's .def file is generated from
# what the linker exported.
function(ostra_c_header_names header out_var)
  file(READ "${header}" text)
  string(REGEX MATCHALL "\nOSTRA_C_API[^;(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\\(" declarations "${text}")
  set(names "")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE ".*[ *]([A-Za-z_][A-Za-z0-9_]*)\\($" "\\1" name "${declaration}")
    list(APPEND names "${name}")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no OSTRA_C_API functions found in ${header}")
  endif()
  list(SORT names)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()
