# Install rules: the two libraries, their headers, a CMake config-file
# package and pkg-config files, in these components:
#
#   Runtime       the C++ library (and on Windows the GCC runtime DLLs it
#                 needs): what a product of the C++ interface ships
#   CRuntime      the C library alone, which carries its own C++ runtime:
#                 what a product of the C interface ships
#   CDevelopment  what a C host builds with: the C header (and the C++
#                 wrapper over it, header-only), the C library's import
#                 libraries, the CMake package, its pkg-config file; it
#                 needs nothing of the C++ library
#   Development   the C++ interface's headers, import library, targets and
#                 pkg-config file, beside CDevelopment
#   Tools         ostra-features and its example configuration
#   RuntimeDebug, CRuntimeDebug, ToolsDebug
#                 the debug symbols of the binaries of Runtime, CRuntime
#                 and Tools, each a NAME.debug file to put beside NAME
#                 (cmake/OstraDebugSymbols.cmake)
#
# Each component also installs the licences of what its files carry, into
# a documentation directory of its own (share/doc/<its package name>), so
# that the packages made of the components hold no file in common.
#
#   cmake --install build --component CRuntime --prefix product/

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OSTRA_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/ostra_feature_manager")

# Each component's package name (Debian's naming: a library package carries
# its SONAME's version) and the licences of what it carries.
set(OSTRA_PACKAGE_Runtime "libostra-feature-manager${PROJECT_VERSION_MAJOR}")
set(OSTRA_PACKAGE_CRuntime "libostra-feature-manager-c${PROJECT_VERSION_MAJOR}")
set(OSTRA_PACKAGE_CDevelopment "libostra-feature-manager-c-dev")
set(OSTRA_PACKAGE_Development "libostra-feature-manager-dev")
set(OSTRA_PACKAGE_Tools "ostra-features")
foreach(component Runtime CRuntime Tools)
  set(OSTRA_PACKAGE_${component}Debug "${OSTRA_PACKAGE_${component}}-dbg")
endforeach()
set(licenses "${PROJECT_SOURCE_DIR}/licenses")
set(OSTRA_LICENSES_Runtime "${licenses}/Boost-1.0.txt")
set(OSTRA_LICENSES_CRuntime "${licenses}/Boost-1.0.txt" "${licenses}/GCC-runtime.txt"
                            "${licenses}/GPL-3.0.txt")
set(OSTRA_LICENSES_CDevelopment "")
set(OSTRA_LICENSES_Development "")
# The tool carries toml++, compiled in as the header-only library it is.
set(OSTRA_LICENSES_Tools "${licenses}/Boost-1.0.txt" "${licenses}/toml++-MIT.txt")
if(MINGW)
  # The C++ DLL ships beside the GCC runtime DLLs; both DLLs carry libssp and
  # the MinGW-w64 runtime's startup code, the C DLL winpthreads too.
  foreach(component Runtime CRuntime)
    list(APPEND OSTRA_LICENSES_${component} "${licenses}/GCC-runtime.txt" "${licenses}/GPL-3.0.txt"
         "${licenses}/MinGW-w64-runtime.txt")
    list(REMOVE_DUPLICATES OSTRA_LICENSES_${component})
  endforeach()
endif()
set(components Runtime CRuntime CDevelopment Development)
if(OSTRA_BUILD_TOOLS)
  list(APPEND components Tools)
endif()
# The symbols carry what their binaries carry.
foreach(component Runtime CRuntime Tools)
  set(OSTRA_LICENSES_${component}Debug ${OSTRA_LICENSES_${component}})
  if(component IN_LIST components)
    list(APPEND components ${component}Debug)
  endif()
endforeach()
set(OSTRA_INSTALL_COMPONENTS ${components})
foreach(component IN LISTS components)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" ${OSTRA_LICENSES_${component}}
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${OSTRA_PACKAGE_${component}}"
          COMPONENT ${component})
endforeach()
unset(licenses)
unset(components)

# Hosts link ostra::feature_manager and ostra::feature_manager_c, the same
# names as inside this build.
set_target_properties(ostra_feature_manager PROPERTIES EXPORT_NAME feature_manager)
set_target_properties(ostra_feature_manager_c PROPERTIES EXPORT_NAME feature_manager_c)
install(
  TARGETS ostra_feature_manager
  EXPORT ostra_feature_manager_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The C library has an export set of its own: a C-only developer installs
# its runtime and the development files without the C++ library, and the
# package's config then loads only the targets whose files are there.
install(
  TARGETS ostra_feature_manager_c
  EXPORT ostra_feature_manager_c_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT CRuntime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CRuntime NAMELINK_COMPONENT CDevelopment
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CDevelopment
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Each stripped binary's symbols, beside it.
include(OstraDebugSymbols)
if(WIN32)
  set(library_dir "${CMAKE_INSTALL_BINDIR}")
else()
  set(library_dir "${CMAKE_INSTALL_LIBDIR}")
endif()
ostra_install_debug_symbols(ostra_feature_manager RuntimeDebug "${library_dir}")
ostra_install_debug_symbols(ostra_feature_manager_c CRuntimeDebug "${library_dir}")
if(OSTRA_BUILD_TOOLS)
  ostra_install_debug_symbols(ostra_features ToolsDebug "${CMAKE_INSTALL_BINDIR}")
endif()
unset(library_dir)

if(OSTRA_MINGW_RUNTIME_DLLS)
  # The GCC runtime DLLs that ostra_feature_manager.dll loads go beside it,
  # as copies that name their symbol files.
  set(runtime_dlls "")
  foreach(dll IN LISTS OSTRA_MINGW_RUNTIME_DLLS)
    ostra_debug_symbols_of_file("${dll}" copy RuntimeDebug "${CMAKE_INSTALL_BINDIR}")
    list(APPEND runtime_dlls "${copy}")
  endforeach()
  install(FILES ${runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  unset(runtime_dlls)
  unset(copy)
  # `cmake --install --strip` strips the targets it installs; these are
  # files to CMake, so strip them the same way (with their debug sections
  # they are ten times the size).
  install(
    CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(dll ${OSTRA_MINGW_RUNTIME_DLL_NAMES})
        execute_process(COMMAND \"${CMAKE_STRIP}\"
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${dll}\"
                        RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
          message(FATAL_ERROR \"cannot strip \${dll}\")
        endif()
      endforeach()
    endif()"
    COMPONENT Runtime)
endif()
if(OSTRA_C_DEF_FILE)
  # The list of the C library's exports, as the linker wrote it, from which
  # any toolchain can make an import library of its own.
  install(FILES "${OSTRA_C_DEF_FILE}" DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CDevelopment)
endif()
if(OSTRA_C_MSVC_IMPORT_LIBRARY)
  # The import library that MSVC's and LLVM's linkers read.
  install(FILES "${OSTRA_C_MSVC_IMPORT_LIBRARY}" DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT CDevelopment)
endif()

install(
  FILES "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager_c.h"
        "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager_c.hpp"
        "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager_c_testing.hpp"
        "${PROJECT_BINARY_DIR}/include/ostra/version.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/ostra"
  COMPONENT CDevelopment)
install(
  FILES "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager.h"
        "${PROJECT_BINARY_DIR}/include/ostra/feature_manager_export.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/ostra"
  COMPONENT Development)
install(
  EXPORT ostra_feature_manager_targets
  NAMESPACE ostra::
  FILE ostra_feature_manager-targets.cmake
  DESTINATION "${OSTRA_CMAKE_DIR}"
  COMPONENT Development)
install(
  EXPORT ostra_feature_manager_c_targets
  NAMESPACE ostra::
  FILE ostra_feature_manager_c-targets.cmake
  DESTINATION "${OSTRA_CMAKE_DIR}"
  COMPONENT CDevelopment)

# On Windows the package also names the runtime DLLs, so that a host's
# $<TARGET_RUNTIME_DLLS:host> lists every DLL it must copy beside itself.
set(OSTRA_RUNTIME_DLL_NAMES "${OSTRA_MINGW_RUNTIME_DLL_NAMES}")
# A MinGW build's package tells MSVC-style hosts what serves them.
set(OSTRA_PACKAGE_IS_MINGW "${MINGW}")
set(OSTRA_C_MSVC_IMPORT_LIBRARY_NAME "")
if(OSTRA_C_MSVC_IMPORT_LIBRARY)
  get_filename_component(OSTRA_C_MSVC_IMPORT_LIBRARY_NAME "${OSTRA_C_MSVC_IMPORT_LIBRARY}" NAME)
endif()
set(OSTRA_IMPORT_LIBRARY_NAME
    "${CMAKE_IMPORT_LIBRARY_PREFIX}ostra_feature_manager${CMAKE_IMPORT_LIBRARY_SUFFIX}")
# The installed file of each library, relative to the prefix, by which the
# package's config tells whether that library's runtime component is there.
foreach(library ostra_feature_manager ostra_feature_manager_c)
  get_target_property(prefix ${library} PREFIX)
  if(NOT prefix AND NOT prefix STREQUAL "")
    set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
  endif()
  if(WIN32)
    set(OSTRA_INSTALLED_${library}
        "${CMAKE_INSTALL_BINDIR}/${prefix}${library}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  else()
    set(OSTRA_INSTALLED_${library}
        "${CMAKE_INSTALL_LIBDIR}/${prefix}${library}${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION}")
  endif()
endforeach()
unset(prefix)
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/ostra_feature_manager-config.cmake.in"
  "${PROJECT_BINARY_DIR}/ostra_feature_manager-config.cmake" INSTALL_DESTINATION "${OSTRA_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ostra_feature_manager-config-version.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ostra_feature_manager-config.cmake"
              "${PROJECT_BINARY_DIR}/ostra_feature_manager-config-version.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/OstraFeaturePaths.cmake"
        DESTINATION "${OSTRA_CMAKE_DIR}" COMPONENT CDevelopment)

# The pkg-config files find the prefix from their own place, so they stay
# right whatever prefix `cmake --install --prefix` chooses. A directory given
# as an absolute path (as Nix and Guix give the include directory) stays
# where it was given.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(OSTRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH OSTRA_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" OSTRA_PC_PREFIX "\${pcfiledir}/${OSTRA_PC_PREFIX}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(OSTRA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(OSTRA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
foreach(library ostra_feature_manager ostra_feature_manager_c)
  set(OSTRA_PC_NAME "${library}")
  if(library STREQUAL "ostra_feature_manager_c")
    set(OSTRA_PC_DESCRIPTION "${PROJECT_DESCRIPTION}: the C interface")
  else()
    set(OSTRA_PC_DESCRIPTION "${PROJECT_DESCRIPTION}: the C++ interface")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/ostra_feature_manager.pc.in"
                 "${PROJECT_BINARY_DIR}/${library}.pc" @ONLY)
  if(library STREQUAL "ostra_feature_manager_c")
    set(component CDevelopment)
  else()
    set(component Development)
  endif()
  install(FILES "${PROJECT_BINARY_DIR}/${library}.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
          COMPONENT ${component})
endforeach()
