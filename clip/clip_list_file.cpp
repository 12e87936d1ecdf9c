/*
 * Writes and reads the lines of the published clip list: the command header, one decimal line per
 * clip and the total line; it also queries a clip's three fields for comparison with such a line.
 */
#include "clip/clip_list_file.h"

#include "clip/line_fields.h"
#include "command/cmd_names.h"
#include "command/numbers.h"
#include "port/host_sdk.h"

namespace camlink {

const char kTotalName[] = "TOTAL";

std::string CmdLine(int32_t type) {
  std::string line = "[CMD] ";
  line += CmdName(type);
  line += '\n';
  return line;
}

void AppendClipLine(std::string& content, const PlayClipInfo& clip) {
  content += ToDecimal(clip.slotNo);
  content += ' ';
  content += clip.clipName;
  content += ' ';
  content += ToDecimal(clip.duration);
  content += '\n';
}

// The total line's slot is always 2, outside the slave's slots 0 and 1, and no newline follows it.
void AppendTotalLine(std::string& content, uint32_t total) {
  content += "2 ";
  content += kTotalName;
  content += ' ';
  content += ToDecimal(total);
}

bool ParseClipLine(const std::string& line, PlayClipInfo& clip) {
  LineFields fields(line);
  // The && chain stops at the first field that fails; fields read before it stay in clip.
  return fields.ULong(clip.slotNo) && fields.Word(clip.clipName) && fields.ULong(clip.duration);
}

int ReadClipInfo(CClip& clip, unsigned long& duration, unsigned long& slot,
                 std::string& name) {
  if (int result = clip.GetDuration(duration)) return result;
  if (int result = clip.GetSlotNumber(slot)) return result;
  return clip.GetName(name);
}

}  // namespace camlink
