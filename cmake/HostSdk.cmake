# The host SDK seam (port/host_sdk.h): the in-repo stand-in unless a camera
# SDK directory is named.
#
#   CAMLINK_HOST_SDK_DIR           the seam directory: camlink_host_sdk.h, which
#                                  declares (or includes) the SDK's clip library
#                                  and logger, and optionally
#                                  camlink_host_adapters.h (port/host_adapters.h)
#                                  and camlink_host_refer.h (the reference
#                                  count's operations, <camlink/referer.h>)
#   CAMLINK_HOST_SDK_INCLUDE_DIRS  further include directories the SDK's own
#                                  headers need (its include roots)
set(CAMLINK_HOST_SDK_DIR "" CACHE PATH
  "Directory of the camera SDK's camlink_host_sdk.h to build against (empty: the in-repo stand-in)")
set(CAMLINK_HOST_SDK_INCLUDE_DIRS "" CACHE STRING
  "Further include directories of the camera SDK's headers (a ;-list), searched after CAMLINK_HOST_SDK_DIR")

function(camlink_host_sdk target)
  if(NOT CAMLINK_HOST_SDK_DIR)
    return()
  endif()
  if(NOT EXISTS "${CAMLINK_HOST_SDK_DIR}/camlink_host_sdk.h")
    message(FATAL_ERROR "CAMLINK_HOST_SDK_DIR: no camlink_host_sdk.h in ${CAMLINK_HOST_SDK_DIR}")
  endif()
  foreach(dir IN LISTS CAMLINK_HOST_SDK_INCLUDE_DIRS)
    if(NOT IS_DIRECTORY "${dir}")
      message(FATAL_ERROR "CAMLINK_HOST_SDK_INCLUDE_DIRS: no directory ${dir}")
    endif()
  endforeach()
  set(dirs ${CAMLINK_HOST_SDK_DIR} ${CAMLINK_HOST_SDK_INCLUDE_DIRS})
  # The reference count's operations as the seam names them: read through
  # <camlink/referer.h> by the library and, once installed beside it, by the
  # SDK's own CVideoGetting.
  set(refer "${CAMLINK_HOST_SDK_DIR}/camlink_host_refer.h")
  set(refer_root ${PROJECT_BINARY_DIR}/host_refer)
  if(EXISTS "${refer}")
    configure_file("${refer}" ${refer_root}/camlink/host_refer.h COPYONLY)
    set_property(GLOBAL PROPERTY CAMLINK_HOST_REFER_HEADER ${refer_root}/camlink/host_refer.h)
    list(PREPEND dirs ${refer_root})
  endif()
  target_include_directories(${target} BEFORE PRIVATE ${dirs})
  get_property(known GLOBAL PROPERTY CAMLINK_HOST_SDK_DEFINITIONS SET)
  if(known)
    get_property(definitions GLOBAL PROPERTY CAMLINK_HOST_SDK_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${definitions})
    return()
  endif()
  set(definitions CAMLINK_HOST_SDK_EXTERNAL)
  if(EXISTS "${CAMLINK_HOST_SDK_DIR}/camlink_host_adapters.h")
    message(STATUS "camlink: host adapters from ${CAMLINK_HOST_SDK_DIR}/camlink_host_adapters.h")
    list(APPEND definitions CAMLINK_HOST_ADAPTERS_EXTERNAL)
  endif()

  # The three interface destructors are libcamlink's; an SDK header that
  # already defines one inline keeps it, and the library leaves that one out.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_INCLUDES ${dirs} ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  set(CMAKE_REQUIRED_DEFINITIONS -DCAMLINK_HOST_SDK_EXTERNAL)
  set(head "#include \"port/host_sdk.h\"\n")
  set(tail "\nint main() { return 0; }\n")
  unset(CAMLINK_HOST_SDK_COMPILES CACHE)
  check_cxx_source_compiles("${head}${tail}" CAMLINK_HOST_SDK_COMPILES)
  if(CAMLINK_HOST_SDK_COMPILES)
    foreach(pair "CONDITION;q7_middle_clip_manager::ICondition::~ICondition"
                 "COMPARE;q7_middle_clip_manager::ICompare::~ICompare"
                 "VIDEO_GETTING;IVideoGetting::~IVideoGetting")
      list(GET pair 0 name)
      list(GET pair 1 destructor)
      set(result CAMLINK_HOST_SDK_LEAVES_${name}_DESTRUCTOR)
      unset(${result} CACHE)
      check_cxx_source_compiles("${head}${destructor}() {}${tail}" ${result})
      if(NOT ${result})
        message(STATUS "camlink: the SDK defines ${destructor}() itself; libcamlink leaves it out")
        list(APPEND definitions CAMLINK_HOST_SDK_DEFINES_${name}_DESTRUCTOR)
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY CAMLINK_HOST_SDK_DEFINITIONS ${definitions})
  target_compile_definitions(${target} PRIVATE ${definitions})
endfunction()
