/*
 * Holds the table of runnable scenarios and looks scenarios up by name, and builds the card texts
 * one camera is expected to read from the other. AllScenarios builds its table once, on the first
 * call, and returns the same vector after that. CardOf and StatusOf fill a card with MakeCard and
 * render it, and StatusOf can first override the free amount.
 */
#include "scenarios/scenarios.h"

#include "host/recording.h"

namespace camsim {

const std::vector<Scenario>& AllScenarios() {
  static const std::vector<Scenario> scenarios = {
      {"3d", "3d: a master and a slave camera in 3D mode", false, true, false, Run3D},
      {"syncpb", "syncpb: a master and a slave camera in synchronized playback", true, true, false,
       RunSyncPb},
      {"faults", "faults: lost, unknown and malformed files", false, false, false, RunFaults},
      {"faults-timeout", "faults-timeout: a slave that never answers (60 s)", false, false, true,
       RunFaultsTimeout},
      {"chaos", "chaos: many exchanges of every road over a hostile transport", false, false, false,
       RunChaos},
  };
  return scenarios;
}

const Scenario* FindScenario(const std::string& name) {
  for (const Scenario& scenario : AllScenarios()) {
    // The first entry whose name matches exactly is returned; a name matching no entry gives
    // nullptr.
    if (name == scenario.name) return &scenario;
  }
  return nullptr;
}

std::string CardOf(bool master, int slot, int version) {
  _CARD_INFO info;
  _CARD_STATUS status;
  MakeCard(master, slot, version, info, status);
  return CardSummary(info, status);
}

std::string StatusOf(bool master, int slot, int version, long freeAmount) {
  _CARD_INFO info;
  _CARD_STATUS status;
  MakeCard(master, slot, version, info, status);
  // A negative freeAmount, such as the default -1, keeps the rtFree that MakeCard set; 0 or more
  // replaces it.
  if (freeAmount >= 0) status.rtFree = static_cast<int32_t>(freeAmount);
  return StatusSummary(status);
}

}  // namespace camsim
