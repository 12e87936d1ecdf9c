// The delete command's parameters: the master describes the clip, the slave
// reads it back and finds the clip on its own card.
//
//   [CMD] Cmd_Del
//   [PARAM] <slot> <name> <duration> <parameter>

#include <exception>
#include <string>

#include "camlink/link_util.h"
#include "clip/clip_list_file.h"
#include "clip/cmd_file.h"
#include "clip/line_fields.h"
#include "command/numbers.h"
#include "command/sealed_write.h"
#include "port/host_sdk.h"
#include "link/log.h"

namespace {

// One "[PARAM]" line in the delete layout.
struct DeleteLine {
  std::string tag;
  uint32_t slot = 0;
  std::string name;
  uint32_t duration = 0;
  int32_t param = 0;  // stays 0 unless the scan reaches a well-formed parameter
};

bool ParseDeleteLine(const std::string& line, DeleteLine& out) {
  camlink::LineFields fields(line);
  return fields.Word(out.tag) && fields.ULong(out.slot) && fields.Word(out.name) &&
         fields.ULong(out.duration) && fields.Long(out.param);
}

bool IsAcceptedParam(int32_t param) { return param <= 3; }

}  // namespace

int CLinkUtil::SetDelClip(CClip* clip, LK_CMD_PARAM_TYPE param) {
  try {
    camlink::FileWriter writer;
    if (!camlink::OpenCmdFileToWrite(writer, LK_CMD_DEL, __func__)) return -1;
    unsigned long slot = 2;  // no clip: a slot that no slave card has
    std::string name = "none";
    unsigned long duration = 0;
    if (clip != nullptr) {
      clip->GetDuration(duration);
      // A slot the clip library could not give stays 2: reduced, it would
      // send the slave to its card 0 for a clip that may lie elsewhere.
      bool slotKnown = clip->GetSlotNumber(slot) == 0;
      clip->GetName(name);
      if (slotKnown) slot = camlink::ToSlaveSlot(slot);
    }
    std::string content = camlink::CmdLine(LK_CMD_DEL);
    content += "[PARAM] " + camlink::ToDecimal(static_cast<uint32_t>(slot)) + " " + name + " " +
               camlink::ToDecimal(static_cast<uint32_t>(duration)) + " " +
               camlink::ToDecimal(static_cast<int32_t>(param)) + "\n";
    if (camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand, __func__)) return 0;
  } catch (const std::exception&) {
  }
  LK_LOG(LK_LOG_ERROR, "Write Err");
  return -1;
}

int CLinkUtil::GetSlaveDelClip(q7_middle_clip_manager::CRoot** roots, CClip& clip,
                               LK_CMD_PARAM_TYPE& param) {
  if (roots == nullptr) return -1;
  int result = -1;
  camlink::ReadParamFile(LK_CMD_DEL, __func__, [&](const std::string& line) {
    DeleteLine read;
    bool wellFormed = ParseDeleteLine(line, read);
    param = static_cast<LK_CMD_PARAM_TYPE>(read.param);
    if (!wellFormed) {
      LK_LOG_AS("GetSlaveDelClip", LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      return true;
    }
    if (read.tag != "[PARAM]" || read.slot > 1 || !IsAcceptedParam(read.param) ||
        read.name.empty()) {
      return true;
    }
    if (SearchClip(roots, clip, read.slot, read.name, read.duration)) result = 0;
    return false;
  });
  return result;
}

int CLinkUtil::GetSlaveClipCmdParam(LK_CMD_TYPE type, LK_CMD_PARAM_TYPE& param) {
  int result = -1;
  camlink::ReadParamFile(type, __func__, [&](const std::string& line) {
    DeleteLine read;
    if (!ParseDeleteLine(line, read)) {
      LK_LOG_AS("GetSlaveClipCmdParam", LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      return true;
    }
    if (read.tag != "[PARAM]" || !IsAcceptedParam(read.param)) return true;
    param = static_cast<LK_CMD_PARAM_TYPE>(read.param);
    result = 0;
    return false;
  });
  return result;
}
