// The format fields of a shot's synchronization data, read from its first
// clip through the host's clip library.

#include "camlink/link_util.h"
#include "camlink/lk_functions.h"
#include "hostlib/clip.h"
#include "hostlib/shot.h"
#include "hostlib/video.h"
#include "hostlib/video_getting.h"
#include "syncpb/frame_units.h"

// Each failing step has its own code; fields written by earlier steps keep
// their new values. The clip list, the clip and the video-property reference
// are released on every path as their holders go out of scope.
int CLinkUtil::GetSyncPbShotInfo(CShot& shot, SyncPbShotInfo& info) {
  q7_middle_clip_manager::CClipIterator clips;
  if (shot.GetClipList(clips) != 0) return -1;
  if (clips.IsEmpty()) return -2;
  clips.First();
  IClip* first = clips.Current();
  CClip clip;
  if (first == nullptr || first->GetClip(clip) != 0) return -2;

  CVideoGetting video;
  if (clip.GetVideoGetting(video) != 0) return -3;

  unsigned long frameRate = 0;
  bool flag = false;
  CClipUtil util(first);
  if (util.GetFrameRate(frameRate, flag) != 0) return -4;
  info.frameRate = camlink::Low32(frameRate);
  info.frameRateFlag = flag ? 1 : 0;

  CCodec codec;
  if (video.GetCodec(codec) != 0) return -5;
  info.codecNo = ConvertCodec(codec, info.frameRate);
  if (info.codecNo == 15) return -6;

  CTimecode start;
  if (video.GetStartTimecode(start) != 0) return -7;
  if (start.GetData(info.startTc) != 0) return -8;
  return 0;
}
