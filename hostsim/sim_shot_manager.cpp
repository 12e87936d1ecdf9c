#include "hostsim/sim_shot_manager.h"

namespace hostsim {

SimShotManager::SimShotManager() {}

SimShotManager::~SimShotManager() {}

SimShot& SimShotManager::NewShot() {
  m_made.emplace_back();
  m_shots.push_back(m_made.back());
  return m_made.back();
}

void SimShotManager::Add(const CShot& shot) { m_shots.push_back(shot); }

int SimShotManager::GetShot(CShot& shot, CClip& clip) {
  if (int code = ResultOf(Op::kFindShot)) return code;
  const CClipBody* wanted = clip.Body().get();
  if (wanted == nullptr) return -1;
  for (const CShot& known : m_shots) {
    if (known.Body() && known.Body()->Holds(wanted)) {
      shot = known;
      return 0;
    }
  }
  return -1;
}

}  // namespace hostsim
