// The salvage command's parameters: up to two clips and a value from the
// master, read back on the slave.
//
//   [CMD] Cmd_Svg
//   [PARAM] <value> <slot> <name> <parameter>     the first clip ("none" without one)
//   [PARAM2] <value> <slot> <name> <parameter>    the second clip, when there is one

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "camlink/link_util.h"
#include "clip/clip_list_file.h"
#include "clip/cmd_file.h"
#include "clip/line_fields.h"
#include "command/numbers.h"
#include "command/sealed_write.h"
#include "link/log.h"

namespace {

// The first member is a slot number, the second a clip name.
typedef std::pair<unsigned long, std::string> SalvageEntry;

// Value and slot are written as their low 32 bits, param as a signed 32-bit number.
std::string SalvageLine(const char* tag, unsigned long value, unsigned long slot,
                        const std::string& name, LK_CMD_PARAM_TYPE param) {
  return std::string(tag) + " " + camlink::ToDecimal(static_cast<uint32_t>(value)) + " " +
         camlink::ToDecimal(static_cast<uint32_t>(slot)) + " " + name + " " +
         camlink::ToDecimal(static_cast<int32_t>(param)) + "\n";
}

}  // namespace

int CLinkUtil::SetSalvageClip(std::vector<SalvageEntry>* clips, unsigned long value,
                              LK_CMD_PARAM_TYPE param) {
  int result = -1;
  try {
    camlink::FileWriter writer;
    // When the file cannot be opened the function returns here, before the "Write Err" and trace
    // logs below.
    if (!camlink::OpenCmdFileToWrite(writer, LK_CMD_SVG, __func__)) return -1;
    std::string content = camlink::CmdLine(LK_CMD_SVG);
    // This "none" line still parses on the slave, but the slave's reader then rejects a first clip
    // named "none".
    if (clips == nullptr || clips->empty()) {
      content += SalvageLine("[PARAM]", value, 0, "none", param);
    } else {
      // At most two clips travel.
      const SalvageEntry& first = (*clips)[0];
      content += SalvageLine("[PARAM]", value, camlink::ToSlaveSlot(first.first), first.second,
                             param);
      if (clips->size() >= 2) {
        const SalvageEntry& second = (*clips)[1];
        content += SalvageLine("[PARAM2]", value, camlink::ToSlaveSlot(second.first),
                               second.second, param);
      }
    }
    if (camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand, __func__)) result = 0;
  } catch (const std::exception&) {
  }
  if (result != 0) LK_LOG(LK_LOG_ERROR, "Write Err");
  LK_LOG(LK_LOG_TRACE, "SetSalvageClip(%d)", result);
  return result;
}

// Fills clips from the file's lines: a "[PARAM]" line sets value and param and puts its clip
// first, replacing an earlier one; a "[PARAM2]" line appends; any other tag is ignored.
int CLinkUtil::GetSlaveSalvageClip(std::vector<SalvageEntry>& clips, unsigned long& value,
                                   LK_CMD_PARAM_TYPE& param) {
  clips.clear();
  // ReadParamFile returns false only when the file cannot be opened; a read error partway through
  // keeps the entries already gathered.
  bool opened = camlink::ReadParamFile(LK_CMD_SVG, __func__, [&](const std::string& line) {
    camlink::LineFields fields(line);
    std::string tag;
    uint32_t readValue = 0;
    uint32_t slot = 0;
    std::string name;
    uint32_t readParam = 0;
    if (!(fields.Word(tag) && fields.ULong(readValue) && fields.ULong(slot) && fields.Word(name) &&
          fields.ULong(readParam))) {
      LK_LOG_AS("GetSlaveSalvageClip", LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      // A malformed line is skipped and reading goes on.
      return true;
    }
    if (tag == "[PARAM]") {
      value = readValue;
      param = static_cast<LK_CMD_PARAM_TYPE>(static_cast<int32_t>(readParam));
      if (clips.empty()) {
        clips.push_back(SalvageEntry(slot, name));
      } else {
        clips[0] = SalvageEntry(slot, name);
      }
    } else if (tag == "[PARAM2]") {
      // Without a "[PARAM]" line yet, a placeholder keeps this clip second; the final check then
      // fails on its "none" name unless a later "[PARAM]" replaces it.
      if (clips.empty()) clips.push_back(SalvageEntry(0, "none"));
      clips.push_back(SalvageEntry(slot, name));
    }
    return true;
  });
  if (!opened) return -1;
  // For example, "[PARAM]" followed by two "[PARAM2]" lines gives three entries and -1; on -1,
  // value, param and clips keep what was read.
  if (clips.empty() || clips.size() > 2 || clips[0].second == "none") {
    // The second value is the first entry's slot, or -1 without an entry.
    int firstSlot = clips.empty() ? -1 : static_cast<int>(clips[0].first);
    LK_LOG(LK_LOG_ERROR, "GetSlaveSalvageClip vInfo.size(%d) vInfo[0].second(%d)",
           static_cast<int>(clips.size()), firstSlot);
    return -1;
  }
  return 0;
}
