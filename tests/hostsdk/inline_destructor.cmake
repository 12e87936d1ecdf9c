# Configures libcamlink against a seam (SEAM) whose SDK header defines the
# ICompare destructor inline, and compiles the library's own definitions of
# the interface destructors: the build must notice the SDK's and leave its
# own out (a redefinition would stop the compile), and keep the other two.
#   cmake -DSOURCE=<tree> -DBUILD=<dir> -DSEAM=<dir> -DGENERATOR=<g> -P inline_destructor.cmake
file(REMOVE_RECURSE ${BUILD})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR} -DCAMLINK_BUILD_TESTS=OFF
    -DCAMLINK_HOST_SDK_DIR=${SEAM} -DCAMLINK_HOST_SDK_INCLUDE_DIRS=${SOURCE}/tests/hostsdk
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}${err}")
endif()
foreach(kept "ICompare::~ICompare")
  string(FIND "${out}" "the SDK defines q7_middle_clip_manager::${kept}() itself" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the SDK's inline ${kept} was not noticed:\n${out}")
  endif()
endforeach()
foreach(provided "ICondition::~ICondition" "IVideoGetting::~IVideoGetting")
  string(FIND "${out}" "${provided}() itself" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${provided} taken for the SDK's:\n${out}")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target camlink_interface_objects
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the library's interface destructors did not compile:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${BUILD})
message(STATUS "the SDK's inline ICompare destructor is kept, the other two are the library's")
