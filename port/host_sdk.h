#ifndef PORT_HOST_SDK_H_
#define PORT_HOST_SDK_H_

// The one door through which library sources reach the host's clip library
// and logger. By default it opens on the in-repo stand-in (hostlib/); a build
// configured with CAMLINK_HOST_SDK_DIR=<dir> takes <dir>/camlink_host_sdk.h,
// the camera's own declarations, instead. port/host_contract.cpp checks that
// whichever declarations come through offer exactly what the library calls.
//
// The host's symbols are resolved from the host process at load time, so its
// declarations keep default visibility in this hidden-visibility library
// whether or not the SDK marks them.

#pragma GCC visibility push(default)
#if defined(CAMLINK_HOST_SDK_EXTERNAL)
#include <camlink_host_sdk.h>
#else
#include "hostlib/camlink_host_sdk.h"
#endif
#pragma GCC visibility pop

#endif  // PORT_HOST_SDK_H_
