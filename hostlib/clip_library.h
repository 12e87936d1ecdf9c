#ifndef HOSTLIB_CLIP_LIBRARY_H_
#define HOSTLIB_CLIP_LIBRARY_H_

/// @file
/// Everything of the host's clip library that libcamlink calls.

#include "hostlib/clip.h"
#include "hostlib/root.h"
#include "hostlib/shot.h"
#include "hostlib/video.h"
#include "hostlib/video_getting.h"

#endif  // HOSTLIB_CLIP_LIBRARY_H_
