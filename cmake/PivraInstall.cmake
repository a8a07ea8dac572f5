# Installs the library with the stand-in libraries it links, their headers and a CMake package, so
# that a consumer builds with find_package(pivra) and links pivra::pivra.
include(CMakePackageConfigHelpers)

set(_pivra_targets pivra pivrawin plax qlolite coreapp veskara fetchra)
if(PIVRA_WEBENGINE)
  list(APPEND _pivra_targets qlolite_webengine)
endif()
set(_pivra_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/pivra)
# Installed libraries find each other beside themselves.
set_target_properties(${_pivra_targets} pivracontrol PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${_pivra_targets} EXPORT pivraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${PIVRA_INSTALL_INCLUDEDIR})

# The stand-ins keep the state that tests steer in pivracontrol: it goes along as a run-time file only,
# with no headers and no target in the package.
install(TARGETS pivracontrol LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${PIVRA_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "generated" EXCLUDE PATTERN "ktesthooks.h" EXCLUDE)
# The stand-ins a consumer compiles against; the store server and the sibling modules stay behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/ DESTINATION ${PIVRA_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "control" EXCLUDE PATTERN "storestub" EXCLUDE PATTERN "modules" EXCLUDE PATTERN "tools" EXCLUDE)

install(EXPORT pivraTargets NAMESPACE pivra:: DESTINATION ${_pivra_cmakedir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pivraConfig.cmake.in
  ${CMAKE_BINARY_DIR}/pivraConfig.cmake INSTALL_DESTINATION ${_pivra_cmakedir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/pivraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/pivraConfig.cmake ${CMAKE_BINARY_DIR}/pivraConfigVersion.cmake
  DESTINATION ${_pivra_cmakedir})
