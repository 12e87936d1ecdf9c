// The format fields of a shot's synchronization data, read from its first
// clip through the host's clip library.

#include <exception>

#include "camlink/link_util.h"
#include "camlink/lk_functions.h"
#include "port/host_adapters.h"
#include "syncpb/frame_units.h"

namespace {

// Each failing step has its own code; fields written by earlier steps keep
// their new values. The clip list, the clip and the video-property reference
// are released on every path as their holders go out of scope. `step`, -1
// on entry, holds the code of the step under way: the one a failure or a
// clip library that throws ends with.
int ReadShotFormat(CShot& shot, SyncPbShotInfo& info, int& step) {
  q7_middle_clip_manager::CClipIterator clips;
  if (shot.GetClipList(clips) != 0) return step;
  step = -2;
  if (camlink::host::ListEmpty(clips)) return step;
  camlink::host::ListFirst(clips);
  IClip* first = camlink::host::ListCurrent(clips);
  CClip clip;
  if (first == nullptr || camlink::host::HandleFill(*first, clip) != 0) return step;

  step = -3;
  CVideoGetting video;
  if (clip.GetVideoGetting(video) != 0) return step;

  step = -4;
  unsigned long frameRate = 0;
  bool flag = false;
  CClipUtil util(first);
  if (util.GetFrameRate(frameRate, flag) != 0) return step;
  info.frameRate = camlink::Low32(frameRate);
  info.frameRateFlag = flag ? 1 : 0;

  step = -5;
  CCodec codec;
  if (video.GetCodec(codec) != 0) return step;
  step = -6;
  info.codecNo = ConvertCodec(codec, info.frameRate);
  if (info.codecNo == 15) return step;

  step = -7;
  CTimecode start;
  if (video.GetStartTimecode(start) != 0) return step;
  step = -8;
  if (start.GetData(info.startTc) != 0) return step;
  return 0;
}

}  // namespace

int CLinkUtil::GetSyncPbShotInfo(CShot& shot, SyncPbShotInfo& info) {
  int step = -1;
  try {
    return ReadShotFormat(shot, info, step);
  } catch (const std::exception&) {
    return step;
  }
}
