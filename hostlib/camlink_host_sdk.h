#ifndef HOSTLIB_CAMLINK_HOST_SDK_H_
#define HOSTLIB_CAMLINK_HOST_SDK_H_

/// @file
/// The in-repo stand-in for the host's SDK: the clip library and the logger
/// exactly as libcamlink calls them. A camera's SDK directory provides a
/// header of this name with the same declarations.

#include "hostlib/clip_library.h"
#include "hostlib/output_log.h"

#endif  // HOSTLIB_CAMLINK_HOST_SDK_H_
