/*
 * Helpers that pair a step on one camera with the arrival on the other, so that every file one
 * side sends is also checked where it lands. Each runs its actions through the Session in a fixed
 * order: send first, then the matching Arrived on the opposite side.
 */
#include "scenarios/scenario_steps.h"

#include <stdlib.h>

namespace camsim {

void CommandToSlave(Session& s, const std::string& type, const std::string& param) {
  std::vector<std::string> args{type};
  // An empty param adds no argument, so SendCommand gets the type alone.
  if (!param.empty()) args.push_back(param);
  s.Do(kMaster, Want(0).Field("carried", "sent").Field("timeout", 60), "SendCommand", args);
  s.Arrived(kSlave, type, "RequestCmd", Want(0).Field("type", type));
}

// Any value of LK_SEAL counts, even an empty one; only its absence makes an unsealed run.
bool SealedRun() { return getenv("LK_SEAL") != nullptr; }

void AnswerToMaster(Session& s, const std::string& type, int resp, unsigned long respSub) {
  std::vector<std::string> args{type, std::to_string(resp)};
  // The default sub-result is left off the arguments, yet the arriving record must still hold
  // kNoRespSub.
  if (respSub != kNoRespSub) args.push_back(std::to_string(respSub));
  s.Do(kSlave, Want(0).Field("carried", "sent"), "Answer", args);
  s.Arrived(kMaster, type + ".cmp", "RespCmd",
            Want(0).Field("type", type).Field("resp", resp).Field("respSub", respSub));
}

void WaitEnds(Session& s, int wait, int resp, unsigned long respSub) {
  s.Finish(wait, Want(0).Field("resp", resp).Field("respSub", respSub).Field("error", 0));
}

Record Notify(Session& s, Side from, const std::string& action, const std::vector<std::string>& args,
              const std::string& file, const std::string& reader, const Want& read) {
  s.Do(from, Want(0).Field("carried", "sent"), action, args);
  // The reader always runs on the side opposite to `from`.
  return s.Arrived(from == kMaster ? kSlave : kMaster, file, reader, read);
}

}  // namespace camsim
