/*
 * Holds the clips of one card slot in recording order, plus a by-name index of queues, and answers
 * the clip library's FindClip and Search queries over them. AddClip and DeleteClip keep the index
 * in step, so the front of each name's queue is the earliest clip of that name still on the card.
 * Both queries check the card's failure switch first, then point the caller's CClip at the shared
 * clip body.
 */
#include "hostsim/sim_card.h"

#include <algorithm>

#include "hostsim/handles.h"

namespace hostsim {

SimCard::SimCard(unsigned long slot) : m_slot(slot) {}

SimCard::~SimCard() {}

SimClip& SimCard::AddClip(const std::string& name, unsigned long duration) {
  m_clips.push_back(std::make_shared<SimClip>(name, m_slot, duration));
  m_byName[name].push_back(m_clips.back().get());
  return *m_clips.back();
}

SimClip* SimCard::Clip(const std::string& name) const {
  std::unordered_map<std::string, std::deque<SimClip*>>::const_iterator named = m_byName.find(name);
  return named == m_byName.end() || named->second.empty() ? nullptr : named->second.front();
}

bool SimCard::DeleteClip(const std::string& name) {
  std::vector<std::shared_ptr<SimClip>>::iterator it =
      std::find_if(m_clips.begin(), m_clips.end(),
                   [&name](const std::shared_ptr<SimClip>& clip) { return clip->Name() == name; });
  if (it == m_clips.end()) return false;
  m_byName[name].pop_front();  // the first of that name is the one found
  // Keeps the removed clip owned by the card for as long as the card lives.
  m_deleted.push_back(*it);
  m_clips.erase(it);
  return true;
}

int SimCard::FindClip(const std::string& name, CClip& clip) {
  if (int code = ResultOf(Op::kFindClip)) return code;
  SimClip* found = Clip(name);
  if (found == nullptr) return -1;
  HandleAccess::SetBody(clip, found->shared_from_this());
  return 0;
}

int SimCard::Search(CClip& clip, q7_middle_clip_manager::ICondition& condition,
                    q7_middle_clip_manager::ICompare& order) {
  if (int code = ResultOf(Op::kSearch)) return code;
  // A single pass: the order need not be strict, so no sort is relied on.
  std::shared_ptr<SimClip> best;
  for (const std::shared_ptr<SimClip>& candidate : m_clips) {
    if (!condition.IsMatch(*candidate)) continue;
    // Replaces the best only when the candidate is ahead one way and not the other, so ties keep
    // the clip recorded earlier.
    if (!best || (order.Compare(*candidate, *best) && !order.Compare(*best, *candidate))) {
      best = candidate;
    }
  }
  if (!best) return -1;
  HandleAccess::SetBody(clip, best);
  return 0;
}

}  // namespace hostsim
