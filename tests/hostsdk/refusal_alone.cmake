# Builds libcamlink against a seam (SEAM) whose SDK (in SDK_INCLUDE) lacks an
# operation, going on after failures: the build must stop with the contract
# check's message and no error from any other source of the library, which
# waits for the check.
#   cmake -DSOURCE=<tree> -DBUILD=<dir> -DSEAM=<dir> -DSDK_INCLUDE=<dir>
#     -DGENERATOR=Ninja -DMESSAGE=<text> -P refusal_alone.cmake
file(REMOVE_RECURSE ${BUILD})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR} -DCAMLINK_BUILD_TESTS=OFF
    -DCAMLINK_HOST_SDK_DIR=${SEAM} -DCAMLINK_HOST_SDK_INCLUDE_DIRS=${SDK_INCLUDE}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}${err}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target camlink -- -k 0
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
set(log "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the build did not stop:\n${log}")
endif()
string(FIND "${log}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the contract's message is missing:\n${log}")
endif()
string(REGEX MATCHALL "error: [^\n]*" errors "${log}")
foreach(error IN LISTS errors)
  if(NOT error MATCHES "^error: static assertion failed: host ")
    message(FATAL_ERROR "an error besides the contract's:\n${log}")
  endif()
endforeach()
if(log MATCHES "camlink_objects.dir|camlink_interface_objects.dir")
  message(FATAL_ERROR "a source of the library was compiled before the check passed:\n${log}")
endif()
file(REMOVE_RECURSE ${BUILD})
message(STATUS "the build stopped with the contract's message alone")
