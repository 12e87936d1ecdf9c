#ifndef CAMLINK_SIM_SCENARIO_STEPS_H_
#define CAMLINK_SIM_SCENARIO_STEPS_H_

// Step sequences that several scenarios share: a command carried to the
// slave and taken in there, an answer carried back and taken in by the
// master, a notification read on the other side.

#include <string>

#include "scenarios/session.h"

namespace camsim {

const Side kMaster = Side::kMaster;
const Side kSlave = Side::kSlave;

// "No sub-result", as the answer's record holds it.
const unsigned long kNoRespSub = 0xFFFFFFFFUL;

// The master queues the command and carries its file; the slave's host hands
// the arrived file to RequestCmd.
void CommandToSlave(Session& s, const std::string& type, const std::string& param = "");

// True when both cameras seal their files (--seal): a damaged file is then
// refused whole instead of read as far as its format allows.
bool SealedRun();

// The slave answers with a result (and sub-result); the master's host hands
// the completion file to RespCmd, which marks the waiting entry.
void AnswerToMaster(Session& s, const std::string& type, int resp, unsigned long respSub = kNoRespSub);

// The end of the master's wait for `type`: the slave's answer.
void WaitEnds(Session& s, int wait, int resp, unsigned long respSub = kNoRespSub);

// A notification written on one side is read on the other.
Record Notify(Session& s, Side from, const std::string& action, const std::vector<std::string>& args,
              const std::string& file, const std::string& reader, const Want& read);

}  // namespace camsim

#endif  // CAMLINK_SIM_SCENARIO_STEPS_H_
