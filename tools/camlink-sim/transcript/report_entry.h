#ifndef CAMLINK_SIM_REPORT_ENTRY_H_
#define CAMLINK_SIM_REPORT_ENTRY_H_

// A camera's report of what happened on its own (a file crossed, was
// dropped or corrupted on purpose, a library log line, a transport failure)
// as a transcript entry. Both the simulator's session and a slave camera
// program showing its own part of a run use it.

#include <string>

#include "transcript/transcript.h"
#include "transport/record.h"

namespace camsim {

// `camera`: who reported it. A transport failure is a failed step.
Entry EntryOfReport(const std::string& camera, const Record& record);

}  // namespace camsim

#endif  // CAMLINK_SIM_REPORT_ENTRY_H_
