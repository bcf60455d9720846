# Binary packages, made by CPack from the install components:
#
#   Windows  one ZIP per component (the DLLs, import libraries for MinGW and
#            for MSVC-style linkers, the .def file, headers, the CMake
#            package and pkg-config files, the tool when built)
#   Linux    one TGZ and one DEB per component
#
#   cd build && cpack            (or cpack -G ZIP / -G TGZ / -G DEB)
#
# The DEB packages take the Debian names that OstraInstall.cmake gives the
# components; the C development package depends on the C library's package
# at exactly this version, and on nothing of the C++ library, so a C host
# installs without the C++ runtime; the C++ development package depends on
# the C++ library's package and the C development package; each symbols
# package on the package of its binaries; the library packages on the
# system libraries that dpkg-shlibdeps finds them needing.
set(CPACK_PACKAGE_NAME "ostra-feature-manager")
set(CPACK_PACKAGE_VENDOR "${OSTRA_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${OSTRA_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# Each archive unpacks into one folder, NAME-VERSION-SYSTEM, the same for
# every component, so that archives unpacked side by side make one tree.
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/OstraCPackOptions.cmake")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()

set(CPACK_COMPONENTS_ALL ${OSTRA_INSTALL_COMPONENTS})
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "The C++ interface's shared library")
set(CPACK_COMPONENT_CRUNTIME_DESCRIPTION
    "The C interface's shared library, alone: it carries its own C++ runtime")
set(CPACK_COMPONENT_CDEVELOPMENT_DESCRIPTION
    "The C header, import libraries, the CMake package and pkg-config file of the C interface")
set(CPACK_COMPONENT_CDEVELOPMENT_DEPENDS CRuntime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "The C++ interface's headers, import library, CMake targets and pkg-config file")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime CDevelopment)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "ostra-features, which checks and explains configurations")
foreach(component Runtime CRuntime Tools)
  string(TOUPPER "${component}" upper)
  set(CPACK_COMPONENT_${upper}DEBUG_DESCRIPTION "Debug symbols of the ${component} component")
  set(CPACK_COMPONENT_${upper}DEBUG_DEPENDS ${component})
  # Symbol files are no programs: there is nothing for dpkg-shlibdeps.
  set(CPACK_DEBIAN_${upper}DEBUG_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_${upper}DEBUG_PACKAGE_SECTION debug)
endforeach()

# Debian packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library packages carry a shlibs file, so that packages built against
# them get a dependency on them from dpkg-shlibdeps in turn.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
foreach(component IN LISTS OSTRA_INSTALL_COMPONENTS)
  string(TOUPPER "${component}" upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME "${OSTRA_PACKAGE_${component}}")
endforeach()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_CRUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_CDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The archives hold the install tree at their top directory; the DEB
# packages install it under /usr (each generator's default prefix).

include(CPack)
