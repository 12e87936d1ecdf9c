#include "host/camera_library.h"

#include "host/recording.h"
#include "hostlib/video.h"

namespace camsim {

CameraLibrary::CameraLibrary(LK_MACHINE_ID role) {
  switch (role) {
    case LK_MACHINE_3D_MASTER: Build3DMaster(); break;
    case LK_MACHINE_3D_SLAVE: Build3DSlave(); break;
    case LK_MACHINE_SYNCPB_MASTER: BuildSync(true); break;
    case LK_MACHINE_SYNCPB_SLAVE: BuildSync(false); break;
    default: break;  // a camera without a role records nothing
  }
}

// Each 3D shot: one left-eye clip on the master's own card, and its
// right-eye clips on the slave's cards.
void CameraLibrary::Build3DMaster() {
  for (size_t i = 0; i < k3DShotCount; ++i) m_own[0].AddClip("L00" + std::to_string(i + 1), 1);
  for (size_t i = 0; i < kRightEyeClipCount; ++i) {
    const RightEyeClip& clip = kRightEyeClips[i];
    m_slaveSeen[clip.slaveSlot].AddClip(clip.name, clip.duration);
  }
  Make3DMasterShots();
}

// The shots as the master's clip library lists them now; shots are made
// anew because a 3D pair object only ever grows.
void CameraLibrary::Make3DMasterShots() {
  m_shotList.clear();
  for (size_t i = 0; i < k3DShotCount; ++i) {
    hostsim::SimShot& shot = m_shots.NewShot();
    shot.Add(*m_own[0].Clip("L00" + std::to_string(i + 1)));
    m_shotList.push_back(&shot);
  }
  for (size_t i = 0; i < kRightEyeClipCount; ++i) {
    const RightEyeClip& clip = kRightEyeClips[i];
    if (m_forgotten.count(clip.name) != 0) continue;
    m_shotList[clip.shot]->AddRight(*m_slaveSeen[clip.slaveSlot].Clip(clip.name));
  }
}

bool CameraLibrary::ForgetRightEyeClip(const std::string& name) {
  const RightEyeClip* clip = FindRightEyeClip(name);
  // Only a library that sees the slave's cards (the 3D master's) has the clip.
  if (clip == nullptr || m_forgotten.count(name) != 0 || m_slaveSeen[clip->slaveSlot].Clip(name) == nullptr ||
      clip->shot >= m_shotList.size()) {
    return false;
  }
  m_forgotten.insert(name);
  m_slaveSeen[clip->slaveSlot].DeleteClip(name);
  Make3DMasterShots();
  return true;
}

// The slave records the right-eye clips as shots of its own.
void CameraLibrary::Build3DSlave() {
  for (size_t i = 0; i < k3DShotCount; ++i) m_shotList.push_back(&m_shots.NewShot());
  m_shotList[0]->Add(m_own[0].AddClip(kUnlinkedClip, kUnlinkedDuration));
  for (size_t i = 0; i < kRightEyeClipCount; ++i) {
    const RightEyeClip& clip = kRightEyeClips[i];
    m_shotList[clip.shot]->Add(m_own[clip.slaveSlot].AddClip(clip.name, clip.duration));
  }
}

// One clip per shot, on card 0.
void CameraLibrary::BuildSync(bool master) {
  const std::vector<SyncShot>& shots = master ? kMasterSyncShots : kSlaveSyncShots;
  for (const SyncShot& s : shots) {
    std::string name = (master ? "M00" : "S00") + std::to_string(s.number);
    hostsim::SimClip& clip = m_own[0].AddClip(name, s.duration);
    unsigned char start[4];
    TimecodeBytes(s, start);
    clip.SetCodec(CCodec::LUMENHD).SetFrameRate(s.frameRate, false).SetStartTimecode(start);
    hostsim::SimShot& shot = m_shots.NewShot();
    shot.Add(clip);
    m_shotList.push_back(&shot);
  }
}

hostsim::SimShot* CameraLibrary::Shot(size_t index) {
  return index < m_shotList.size() ? m_shotList[index] : nullptr;
}

std::vector<CShot*> CameraLibrary::AllShots() {
  return std::vector<CShot*>(m_shotList.begin(), m_shotList.end());
}

hostsim::SimClip* CameraLibrary::SlaveClipSeenByMaster(const std::string& name) {
  for (const hostsim::SimCard& card : m_slaveSeen) {
    if (hostsim::SimClip* clip = card.Clip(name)) return clip;
  }
  return nullptr;
}

std::string CameraLibrary::ShotName(const CShot& shot) {
  q7_middle_clip_manager::CClipIterator clips;
  if (shot.GetClipList(clips) != 0) return "(no clip list)";
  std::string name;
  for (clips.First(); !clips.IsEnd(); clips.Next()) {
    std::string clipName;
    if (clips.Current()->GetName(clipName) != 0) clipName = "?";
    name += (name.empty() ? "" : "+") + clipName;
  }
  return name.empty() ? "(no clips)" : name;
}

}  // namespace camsim
