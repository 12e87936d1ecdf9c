// The empty virtual destructors of the three host interfaces that libcamlink
// implements or builds on: a condition and an order given to a card search,
// and the video-property interface. The library provides them, and with them
// the interfaces' tables and type information, so a host need not.
//
// A camera SDK that already defines one inline in its header keeps its own:
// the build finds that out and leaves that one out here
// (CAMLINK_HOST_SDK_DEFINES_<NAME>_DESTRUCTOR).

#include "port/host_sdk.h"

#pragma GCC visibility push(default)

#if !defined(CAMLINK_HOST_SDK_DEFINES_CONDITION_DESTRUCTOR)
q7_middle_clip_manager::ICondition::~ICondition() {}
#endif

#if !defined(CAMLINK_HOST_SDK_DEFINES_COMPARE_DESTRUCTOR)
q7_middle_clip_manager::ICompare::~ICompare() {}
#endif

#if !defined(CAMLINK_HOST_SDK_DEFINES_VIDEO_GETTING_DESTRUCTOR)
IVideoGetting::~IVideoGetting() {}
#endif

#pragma GCC visibility pop
