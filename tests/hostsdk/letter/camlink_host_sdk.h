#ifndef TESTSDK_LETTER_CAMLINK_HOST_SDK_H_
#define TESTSDK_LETTER_CAMLINK_HOST_SDK_H_

// The seam of the second SDK built to the letter of the clip library's
// interface (see sdk/camlink_host_sdk.h): its header lives in another include
// root, and libcamlink reaches everything with its default adapters.

#ifndef TESTSDK_LETTER
#define TESTSDK_LETTER 1
#endif
#include "sdk/camlink_host_sdk.h"

#endif  // TESTSDK_LETTER_CAMLINK_HOST_SDK_H_
