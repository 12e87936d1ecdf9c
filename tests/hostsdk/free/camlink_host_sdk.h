#ifndef CLIPKIT_SEAM_CAMLINK_HOST_SDK_H_
#define CLIPKIT_SEAM_CAMLINK_HOST_SDK_H_

// The seam of the clipkit SDK (sdk/clipkit.h, in its own include root): its
// header is used as it is; camlink_host_adapters.h and camlink_host_refer.h
// beside this file say what it names otherwise.

#include <clipkit.h>

#endif  // CLIPKIT_SEAM_CAMLINK_HOST_SDK_H_
