# What a Linux user installs: the module, the public header, the Python
# package, the tools, a CMake package and a pkg-config file, and the CPack
# packages (.deb and .tar.gz) made from the same rules. The module is loaded at
# run time, never linked, so it goes into a folder of its own below the library
# folder; both package files give its full path.
if(WIN32 OR CMAKE_CROSSCOMPILING OR ZYP_FUZZ OR NOT TARGET ZYPDynamicOperations)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
# Installing and packaging build the installed targets only, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ZYP_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME})
set(ZYP_INSTALL_MODULE ${ZYP_INSTALL_MODULE_DIR}/libZYPDynamicOperations.so)
set(ZYP_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})

install(TARGETS ZYPDynamicOperations LIBRARY DESTINATION ${ZYP_INSTALL_MODULE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/ZYPDynamicOperations.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(tool zyp-regsvr zyp-display zyp-view)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The viewer in the desktop's menus: it opens DICOM files and folders.
if(TARGET zyp-view)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/zyp-view/desktop/zyp-view.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/zyp-view/desktop/zyp-view.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The .NET binding as sources, for a host to compile into its own program.
file(GLOB ZYP_DOTNET_BINDING_SOURCES ${PROJECT_SOURCE_DIR}/bindings/dotnet/*.cs)
install(FILES ${ZYP_DOTNET_BINDING_SOURCES} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/dotnet)
# The Python package, which finds this module by its path relative to itself.
add_subdirectory(${PROJECT_SOURCE_DIR}/bindings/python ${CMAKE_BINARY_DIR}/bindings/python)

# ZYPDynamicOperations::headers: the header's folder, for hosts that build against it.
add_library(zyp_public_headers INTERFACE)
target_include_directories(zyp_public_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(zyp_public_headers PROPERTIES EXPORT_NAME headers)
install(TARGETS zyp_public_headers EXPORT ${PROJECT_NAME}Targets)
install(EXPORT ${PROJECT_NAME}Targets NAMESPACE ${PROJECT_NAME}:: DESTINATION ${ZYP_INSTALL_CMAKE_DIR})

# Relocatable: the paths follow the package file, so a staging folder, the
# .tar.gz unpacked anywhere and the .deb in /usr all find their own files.
set(ZYP_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZYPDynamicOperationsConfig.cmake.in
  ${ZYP_PACKAGE_FILES}/${PROJECT_NAME}Config.cmake
  INSTALL_DESTINATION ${ZYP_INSTALL_CMAKE_DIR}
  PATH_VARS ZYP_INSTALL_MODULE)
write_basic_package_version_file(${ZYP_PACKAGE_FILES}/${PROJECT_NAME}ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${ZYP_PACKAGE_FILES}/${PROJECT_NAME}Config.cmake ${ZYP_PACKAGE_FILES}/${PROJECT_NAME}ConfigVersion.cmake
  DESTINATION ${ZYP_INSTALL_CMAKE_DIR})

file(RELATIVE_PATH ZYP_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZYP_PC_TO_PREFIX "${ZYP_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZYPDynamicOperations.pc.in ${ZYP_PACKAGE_FILES}/${PROJECT_NAME}.pc @ONLY)
install(FILES ${ZYP_PACKAGE_FILES}/${PROJECT_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Dynamic image operations COM server: module, header, Python package, zyp-regsvr, zyp-display and the viewer zyp-view")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PROJECT_NAME} developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# zyp-display's DICOM and PNG libraries become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python package needs these; a C or C++ host does not.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, python3-numpy")
include(CPack)

# The installed package as a host's build uses it (tests/installed_package/).
# Not for a sanitized build, whose module a plain host cannot load.
if(ZYP_BUILD_TESTS AND NOT ZYP_SANITIZE)
  add_test(NAME installed_package
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/installed_package/check_installed_package.sh --install
      ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/installed_package ${PROJECT_VERSION} ${CMAKE_CXX_COMPILER})
  set_tests_properties(installed_package PROPERTIES LABELS package)
endif()
