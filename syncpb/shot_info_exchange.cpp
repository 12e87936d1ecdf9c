// The texts of the shot-information exchange: the master's request, the
// slave's reading of it, the slave's answer and the master's reading of that.

#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "command/cmd_names.h"
#include "command/line_reader.h"
#include "command/numbers.h"
#include "command/words.h"
#include "link/log.h"
#include "syncpb/frame_units.h"

using camlink::Low32;
using camlink::ParseLongWord;
using camlink::ParseULongWord;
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
  return "[PARAM] " + ToDecimal(static_cast<int32_t>(number)) + "\n";
}

std::string CLinkUtil::GetShotInfo(SyncPbShotInfo& info, int number) {
  std::string text = GetShotInfoParam(number);
  text += "[SHOTINFO]";
  for (unsigned char byte : info.startTc) text += " " + ToDecimal(static_cast<uint32_t>(byte));
  text += " " + ToDecimal(Low32(info.duration));
  text += " " + ToDecimal(Low32(info.codecNo));
  text += " " + ToDecimal(Low32(info.frameRate));
  text += " " + ToDecimal(static_cast<int32_t>(info.frameRateFlag));
  text += " " + ToDecimal(Low32(info.listNo));
  text += "\n";
  return text;
}

int CLinkUtil::GetSlaveShotInfo(int& number) {
  std::string path;
  try {
    path = camlink::CmdFilePath(LK_CMD_SHOTINF);
    camlink::LineReader reader;
    if (!reader.Open(path)) {
      LK_LOG(LK_LOG_ERROR, "%s open err", path.c_str());
      return -1;
    }
    std::string line;
    while (reader.Next(line)) {
      if (camlink::StartsWith(line, "[CMD]")) continue;
      // The first other line decides.
      if (line.empty()) return -1;
      std::vector<std::string> words = camlink::SplitWords(line);
      int32_t value = 0;
      if (words.size() < 2 || !ParseLongWord(words[1], value)) {
        LK_LOG(LK_LOG_WARN, "Invalid line(%s)", line.c_str());
        return -1;
      }
      number = value;
      return 0;
    }
    return -1;
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_INFO, "%s Read Err", path.c_str());
    return -1;
  }
}

int CLinkUtil::GetShotInfoResp(const char* path, SyncPbShotInfo* info) {
  if (info == nullptr) {
    LK_LOG(LK_LOG_WARN, "Invalid Argument(%p)", static_cast<void*>(info));
    return -1;
  }
  // A null path names no file.
  if (path == nullptr) path = "";
  camlink::LineReader reader;
  if (!reader.Open(path)) {
    LK_LOG(LK_LOG_ERROR, "%s open err", path);
    return -1;
  }
  int result = -1;
  try {
    std::string line;
    while (reader.Next(line)) {
      if (line.empty()) break;
      if (camlink::StartsWith(line, "[CMD]") || camlink::StartsWith(line, "[PARAM]")) continue;
      // Every good line counts, so the last one wins.
      if (ReadShotInfoItems(camlink::SplitWords(line), *info)) {
        result = 0;
      } else {
        LK_LOG(LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      }
    }
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_INFO, "%s Read Err", path);
  }
  return result;
}
