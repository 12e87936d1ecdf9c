/*
 * Keeps each known shot in the order it became known, indexed by its body, and finds a clip's shot
 * through the holder list that shot bodies fill as clips are added.
 */
#include "hostsim/sim_shot_manager.h"

#include "hostsim/handles.h"

namespace hostsim {

SimShotManager::SimShotManager() {}

SimShotManager::~SimShotManager() {}

SimShot& SimShotManager::NewShot() {
  // A deque keeps earlier elements in place on emplace_back, so the returned reference stays valid
  // as shots are added.
  m_made.emplace_back();
  Know(m_made.back());
  return m_made.back();
}

void SimShotManager::Add(const CShot& shot) { Know(shot); }

void SimShotManager::Know(const CShot& shot) {
  // emplace keeps the first position if the same body becomes known twice, so the earlier entry
  // wins.
  m_position.emplace(BodyOf(shot).get(), m_shots.size());
  m_shots.push_back(shot);
}

int SimShotManager::GetShot(CShot& shot, CClip& clip) {
  if (int code = ResultOf(Op::kFindShot)) return code;
  const CClipBody* wanted = BodyOf(clip).get();
  if (wanted == nullptr) return -1;
  size_t first = m_shots.size();
  for (const CShotBody* holder : wanted->Holders()) {
    std::unordered_map<const CShotBody*, size_t>::const_iterator known = m_position.find(holder);
    if (known != m_position.end() && known->second < first) first = known->second;
  }
  if (first == m_shots.size()) return -1;
  shot = m_shots[first];
  return 0;
}

}  // namespace hostsim
