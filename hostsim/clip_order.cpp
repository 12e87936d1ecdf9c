// The in-memory clip library's standard clip order and its clip utility.

#include "hostlib/clip.h"
#include "hostlib/root.h"
#include "hostsim/clip_body.h"
#include "hostsim/handle_bodies.h"
#include "hostsim/handles.h"

namespace q7_middle_clip_manager {

// Clips are ordered by name, byte by byte; a clip whose name cannot be read
// sorts as the empty name.
bool CClipCompare::IsLessThan(IClip& a, IClip& b) {
  std::string nameA;
  std::string nameB;
  a.GetName(nameA);
  b.GetName(nameB);
  return nameA < nameB;
}

}  // namespace q7_middle_clip_manager

int CClipUtil::GetFrameRate(unsigned long& code, bool& flag) {
  if (m_handle->clip == nullptr) return -1;
  CClip clip;
  if (int result = m_handle->clip->GetClip(clip)) return result;
  const std::shared_ptr<CClipBody>& body = hostsim::BodyOf(clip);
  if (!body) return -1;
  if (int result = body->ResultOf(hostsim::Op::kFrameRate)) return result;
  code = body->Video().frameRateCode;
  flag = body->Video().frameRateFlag;
  return 0;
}
