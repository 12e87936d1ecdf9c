#ifndef CAMLINK_CLIP_CLIP_LIST_FILE_H_
#define CAMLINK_CLIP_CLIP_LIST_FILE_H_

// The clip list file that the 3D master publishes and the slave reads:
//
//   [CMD] Cmd_PL
//   <slot> <name> <duration>      one line per clip, slot in the slave's numbering
//   2 TOTAL <sum of durations>    no newline after it

#include <stdint.h>

#include <string>

#include "camlink/export.h"
#include "camlink/lk_types.h"

CAMLINK_HOST_BEGIN
class CClip;
CAMLINK_HOST_END

namespace camlink {

// The name that marks the total line.
extern const char kTotalName[];

// A slot of the clip library in the slave's own numbering: the slave's cards,
// slots 2 and 3 on the master, become 0 and 1.
inline uint32_t ToSlaveSlot(unsigned long slot) {
  uint32_t value = static_cast<uint32_t>(slot);
  return value > 1 ? value - 2 : value;
}

// "[CMD] <name of type>\n".
std::string CmdLine(int32_t type);
void AppendClipLine(std::string& content, const PlayClipInfo& clip);
void AppendTotalLine(std::string& content, uint32_t total);

// Slot, name and duration of a clip (or total) line; false when one of them
// is missing or malformed.
bool ParseClipLine(const std::string& line, PlayClipInfo& clip);

// Queries a clip's duration, slot number and name, in this order, stopping at
// the first query that fails; 0, or the failing query's result.
int ReadClipInfo(CClip& clip, unsigned long& duration, unsigned long& slot,
                 std::string& name);

}  // namespace camlink

#endif  // CAMLINK_CLIP_CLIP_LIST_FILE_H_
