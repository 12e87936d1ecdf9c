# cmake --install puts in place:
#   lib/libcamlink.so.<version>, its SONAME link libcamlink.so.<major> and the
#     development link libcamlink.so;
#   include/camlink/*.h, the public interface, and built against a seam
#     with camlink_host_refer.h, that file as include/camlink/host_refer.h;
#   built against the in-repo stand-in only, its contract declarations under
#     include/camlink-host-standin/hostlib/*.h: the host clip library and
#     logger this libcamlink was compiled against, which a host must define
#     (tests/package/consumer does). They are not a camera's SDK headers; a
#     libcamlink built against a camera's SDK (CAMLINK_HOST_SDK_DIR) installs
#     none, and its host builds against that SDK;
#   lib/cmake/camlink/: find_package(camlink) with the imported target
#     camlink::camlink;
#   lib/pkgconfig/camlink.pc.
include(CMakePackageConfigHelpers)

set(CAMLINK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/camlink)

install(TARGETS camlink EXPORT camlinkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/camlink
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
# The seam's reference-count operations, which <camlink/referer.h> includes.
get_property(CAMLINK_HOST_REFER_HEADER GLOBAL PROPERTY CAMLINK_HOST_REFER_HEADER)
if(CAMLINK_HOST_REFER_HEADER)
  install(FILES ${CAMLINK_HOST_REFER_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/camlink)
endif()
set(CAMLINK_STANDIN_DIR camlink-host-standin)
if(NOT CAMLINK_HOST_SDK_DIR)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/hostlib
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${CAMLINK_STANDIN_DIR}
    FILES_MATCHING PATTERN "*.h")
endif()
install(EXPORT camlinkTargets
  NAMESPACE camlink::
  DESTINATION ${CAMLINK_CMAKE_DIR})

if(CAMLINK_HOST_SDK_DIR)
  set(CAMLINK_BUILT_AGAINST_STANDIN OFF)
else()
  set(CAMLINK_BUILT_AGAINST_STANDIN ON)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/camlinkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/camlinkConfig.cmake
  INSTALL_DESTINATION ${CAMLINK_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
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
if(CAMLINK_HOST_SDK_DIR)
  set(CAMLINK_PC_STANDIN "")
else()
  set(CAMLINK_PC_STANDIN "host_standin_includedir=\${includedir}/${CAMLINK_STANDIN_DIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/camlink.pc.in ${PROJECT_BINARY_DIR}/camlink.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/camlink.pc DESTINATION ${CAMLINK_PC_DIR})
