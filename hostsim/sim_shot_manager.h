#ifndef HOSTSIM_SIM_SHOT_MANAGER_H_
#define HOSTSIM_SIM_SHOT_MANAGER_H_

// The shot manager of the in-memory clip library: knows a camera's shots and
// finds the shot that a clip belongs to.

#include <deque>
#include <unordered_map>

#include "hostlib/host_api.h"
#include "hostlib/shot.h"
#include "hostsim/faults.h"
#include "hostsim/sim_shot.h"

namespace hostsim {

class HOSTLIB_API SimShotManager : public CShotManager, public FaultSwitch {
 public:
  SimShotManager();
  ~SimShotManager() override;

  // Makes a new shot known to the manager and hands it out for building.
  SimShot& NewShot();
  // Makes an existing shot known to the manager.
  void Add(const CShot& shot);

  // The first known shot that holds the clip among its own clips.
  int GetShot(CShot& shot, CClip& clip) override;

 private:
  void Know(const CShot& shot);

  std::deque<SimShot> m_made;
  std::deque<CShot> m_shots;
  // Where each shot first became known: the first known holder of a clip wins.
  std::unordered_map<const CShotBody*, size_t> m_position;
};

}  // namespace hostsim

#endif  // HOSTSIM_SIM_SHOT_MANAGER_H_
