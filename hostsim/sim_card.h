#ifndef HOSTSIM_SIM_CARD_H_
#define HOSTSIM_SIM_CARD_H_

// A memory card of the in-memory clip library: the card root of one slot and
// the clips recorded on it.

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostlib/host_api.h"
#include "hostlib/root.h"
#include "hostsim/clip_body.h"
#include "hostsim/faults.h"

namespace hostsim {

class HOSTLIB_API SimCard : public q7_middle_clip_manager::CRoot, public FaultSwitch {
 public:
  // `slot` as the clip library numbers it: 0 and 1 for the camera's own
  // cards, 2 and 3 for the slave's cards seen from the master.
  explicit SimCard(unsigned long slot);
  ~SimCard() override;

  unsigned long Slot() const { return m_slot; }

  // Records a clip on the card, after the clips already there.
  SimClip& AddClip(const std::string& name, unsigned long duration);
  // The clip of that name on the card, or null.
  SimClip* Clip(const std::string& name) const;
  // Takes the clip off the card. Handles already handed out stay valid as
  // long as the card lives. False when no such clip is on the card.
  bool DeleteClip(const std::string& name);
  size_t ClipCount() const { return m_clips.size(); }

  // CRoot. FindClip: the first clip with exactly that name. Search: among
  // the clips that meet the condition, the first in the order; of clips that
  // the order does not tell apart, the one recorded first.
  int FindClip(const std::string& name, CClip& clip) override;
  int Search(CClip& clip, q7_middle_clip_manager::ICondition& condition,
             q7_middle_clip_manager::ICompare& order) override;

 private:
  unsigned long m_slot;
  std::vector<std::shared_ptr<SimClip>> m_clips;    // in recording order
  std::vector<std::shared_ptr<SimClip>> m_deleted;  // kept for handles still out
  // The clips of each name in recording order, so a name is found at once.
  std::unordered_map<std::string, std::deque<SimClip*>> m_byName;
};

}  // namespace hostsim

#endif  // HOSTSIM_SIM_CARD_H_
