#ifndef CAMLINK_SIM_SCENARIOS_H_
#define CAMLINK_SIM_SCENARIOS_H_

// scenarios/: what the simulator checks. Each scenario (scenario_3d.cpp,
// scenario_syncpb.cpp, scenario_faults.cpp, the table here) is a sequence
// of host actions on a fresh pair of cameras, run by a session (session.h),
// with sequences several scenarios share in scenario_steps.h; each step is
// checked against what it must give (expectation.h).
//
// The scenarios: each a sequence of host actions on both cameras, run on a
// fresh pair of camera processes, with the result every step must give.

#include <string>
#include <vector>

#include "scenarios/session.h"

namespace camsim {

struct Scenario {
  const char* name;
  const char* title;
  bool syncRoles;   // MODESYNC roles instead of MODE3D
  bool byDefault;   // run when no scenario is named
  bool slow;        // waits for the library's real 60-second time-out
  void (*run)(Session& s);
};

const std::vector<Scenario>& AllScenarios();
const Scenario* FindScenario(const std::string& name);

void Run3D(Session& s);
void RunSyncPb(Session& s);
void RunFaults(Session& s);
void RunFaultsTimeout(Session& s);
void RunChaos(Session& s);

// Expected card texts as the other camera reads them.
std::string CardOf(bool master, int slot, int version);
std::string StatusOf(bool master, int slot, int version, long freeAmount = -1);

}  // namespace camsim

#endif  // CAMLINK_SIM_SCENARIOS_H_
