# cmake --install puts in place:
#   lib/libcamlink.so.<version>, its SONAME link libcamlink.so.<major> and the
#     development link libcamlink.so;
#   include/camlink/*.h, the public interface, and include/hostlib/*.h, the
#     host's clip library and logger that the public headers name (the host
#     application provides their definitions);
#   lib/cmake/camlink/: find_package(camlink) with the imported target
#     camlink::camlink;
#   lib/pkgconfig/camlink.pc.
include(CMakePackageConfigHelpers)

set(CAMLINK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/camlink)

install(TARGETS camlink EXPORT camlinkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/camlink ${PROJECT_SOURCE_DIR}/hostlib
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(EXPORT camlinkTargets
  NAMESPACE camlink::
  DESTINATION ${CAMLINK_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/camlinkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/camlinkConfig.cmake
  INSTALL_DESTINATION ${CAMLINK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/camlinkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/camlinkConfig.cmake
  ${PROJECT_BINARY_DIR}/camlinkConfigVersion.cmake
  DESTINATION ${CAMLINK_CMAKE_DIR})

# pkg-config: the prefix is found from where the .pc file lies, so the
# package works wherever --prefix puts it.
set(CAMLINK_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CAMLINK_PC_DIR}")
  set(CAMLINK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix "/root/${CAMLINK_PC_DIR}" "/root")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(CAMLINK_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(CAMLINK_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(CAMLINK_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/camlink.pc.in ${PROJECT_BINARY_DIR}/camlink.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/camlink.pc DESTINATION ${CAMLINK_PC_DIR})
