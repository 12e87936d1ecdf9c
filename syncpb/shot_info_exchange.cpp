// The texts of the shot-information exchange: the master's request, the
// slave's reading of it, the slave's answer and the master's reading of that.

#include <initializer_list>
#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "command/read_lines.h"
#include "command/numbers.h"
#include "command/words.h"
#include "link/log.h"
#include "syncpb/frame_units.h"

using camlink::Low32;
using camlink::ParseLongWord;
using camlink::ParseULongWord;
using camlink::StartsWith;
using camlink::ToDecimal;

namespace {

// Reads the nine numbers of a shot-information line after its tag (not
// checked) straight into the record, stopping at the first that is missing or
// malformed; true when all nine were read.
bool ReadShotInfoItems(const std::vector<std::string>& words, SyncPbShotInfo& info) {
  size_t next = 1;
  uint32_t value = 0;
  auto readUnsigned = [&]() { return next < words.size() && ParseULongWord(words[next++], value); };

  for (unsigned char& byte : info.startTc) {
    if (!readUnsigned()) return false;
    byte = static_cast<unsigned char>(value & 0xFF);
  }
  for (unsigned long* field : {&info.duration, &info.codecNo, &info.frameRate}) {
    if (!readUnsigned()) return false;
    *field = value;
  }
  int32_t flag = 0;
  if (next >= words.size() || !ParseLongWord(words[next++], flag)) return false;
  info.frameRateFlag = flag;
  if (!readUnsigned()) return false;
  info.listNo = value;
  return true;
}

}  // namespace

std::string CLinkUtil::GetShotInfoParam(int number) {
  return camlink::TextOrEmpty(
      [&] { return "[PARAM] " + ToDecimal(static_cast<int32_t>(number)) + "\n"; });
}

std::string CLinkUtil::GetShotInfo(SyncPbShotInfo& info, int number) {
  return camlink::TextOrEmpty([&] {
    std::string text = GetShotInfoParam(number);
    if (text.empty()) return text;  // memory ran out already
    text += "[SHOTINFO]";
    for (unsigned char byte : info.startTc) text += " " + ToDecimal(static_cast<uint32_t>(byte));
    text += " " + ToDecimal(Low32(info.duration));
    text += " " + ToDecimal(Low32(info.codecNo));
    text += " " + ToDecimal(Low32(info.frameRate));
    text += " " + ToDecimal(static_cast<int32_t>(info.frameRateFlag));
    text += " " + ToDecimal(Low32(info.listNo));
    text += "\n";
    return text;
  });
}

int CLinkUtil::GetSlaveShotInfo(int& number) {
  const char* const op = __func__;
  int result = -1;
  camlink::ReadCmdFileLines(LK_CMD_SHOTINF, op, [&](const std::string& line) {
    if (StartsWith(line, "[CMD]")) return true;
    // The first other line decides; an empty one fails.
    if (line.empty()) return false;
    std::vector<std::string> words = camlink::SplitWords(line);
    int32_t value = 0;
    if (words.size() < 2 || !ParseLongWord(words[1], value)) {
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      return false;
    }
    number = value;
    result = 0;
    return false;
  });
  return result;
}

int CLinkUtil::GetShotInfoResp(const char* path, SyncPbShotInfo* info) {
  if (info == nullptr) {
    LK_LOG(LK_LOG_WARN, "Invalid Argument(%p)", static_cast<void*>(info));
    return -1;
  }
  const char* const op = __func__;
  int result = -1;
  camlink::ReadLinesOf(path, op, [&](const std::string& line) {
    if (line.empty()) return false;
    if (StartsWith(line, "[CMD]") || StartsWith(line, "[PARAM]")) return true;
    // Every good line counts, so the last one wins.
    if (ReadShotInfoItems(camlink::SplitWords(line), *info)) {
      result = 0;
    } else {
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
    }
    return true;
  });
  return result;
}
