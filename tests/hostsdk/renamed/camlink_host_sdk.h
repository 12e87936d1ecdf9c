#ifndef TESTSDK_RENAMED_CAMLINK_HOST_SDK_H_
#define TESTSDK_RENAMED_CAMLINK_HOST_SDK_H_

// The seam of the second SDK whose operations reached by what they do carry
// names of its own (see sdk/camlink_host_sdk.h): its header lives in another
// include root and is used unchanged; camlink_host_adapters.h beside this
// file maps libcamlink's needs onto its names.

#ifndef TESTSDK_RENAMED
#define TESTSDK_RENAMED 1
#endif
#include "sdk/camlink_host_sdk.h"

#endif  // TESTSDK_RENAMED_CAMLINK_HOST_SDK_H_
