// The seek exchange: the master's "Cmd_Seek" command file, the slave's reading
// of it, the slave's answer and the master's reading of that.

#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "command/cmd_file_writer.h"
#include "command/numbers.h"
#include "command/read_lines.h"
#include "command/words.h"
#include "link/log.h"
#include "syncpb/frame_units.h"

using camlink::Low32;
using camlink::ParseULongWord;
using camlink::StartsWith;
using camlink::ToDecimal;

namespace {

// Reads `count` unsigned numbers after the tag word straight into `out`,
// stopping at the first that is missing or malformed.
bool ReadUnsignedItems(const std::vector<std::string>& words, unsigned long* const* out,
                       size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t value = 0;
    if (i + 1 >= words.size() || !ParseULongWord(words[i + 1], value)) return false;
    *out[i] = value;
  }
  return true;
}

}  // namespace

int CLinkUtil::SetMasterSeekPos(unsigned long first, unsigned long second, FromToInfo* info) {
  camlink::WriteOutcome outcome = camlink::WriteCmdFile(
      LK_CMD_SEEK, "SetMasterSeekPos", camlink::WriterWording::kErr, [&]() {
        std::string body =
            "[PARAM] " + ToDecimal(Low32(first)) + " " + ToDecimal(Low32(second)) + "\n";
        if (info != nullptr) {
          body += "[FROMTO]";
          for (unsigned long value :
               {info->value1, info->value2, info->value3, info->value4, info->value5}) {
            body += " " + ToDecimal(Low32(value));
          }
          body += "\n";
        }
        return body;
      });
  return camlink::ResultOf(outcome);
}

int CLinkUtil::GetSlaveSeekPos(unsigned long& first, unsigned long& second, FromToInfo* info) {
  const char* const op = __func__;
  int result = -1;
  camlink::ReadCmdFileLines(LK_CMD_SEEK, op, [&](const std::string& line) {
    if (StartsWith(line, "[CMD]")) return true;
    if (line.empty()) return false;
    std::vector<std::string> words = camlink::SplitWords(line);
    if (StartsWith(line, "[FROMTO]")) {
      if (info == nullptr) return true;
      unsigned long* values[] = {&info->value1, &info->value2, &info->value3, &info->value4,
                                 &info->value5};
      if (ReadUnsignedItems(words, values, 5)) return true;
      // A broken record spoils the whole command, a good seek line included.
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      result = -1;
      return false;
    }
    unsigned long firstRead = 0;
    unsigned long secondRead = 0;
    unsigned long* pair[] = {&firstRead, &secondRead};
    if (!ReadUnsignedItems(words, pair, 2)) {
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      return true;
    }
    // A later good seek line overrides an earlier one.
    if (words[0] == "[PARAM]") {
      first = firstRead;
      second = secondRead;
      result = 0;
    }
    return true;
  });
  return result;
}

std::string CLinkUtil::GetSeekInfo(int number, unsigned long total, unsigned long current) {
  return camlink::TextOrEmpty([&] {
    return "[PARAM] " + ToDecimal(static_cast<int32_t>(number)) + "\n[SEEKINFO] " +
           ToDecimal(Low32(total)) + " " + ToDecimal(Low32(current)) + "\n";
  });
}

int CLinkUtil::GetSeekInfoResp(const char* path, unsigned long& total, unsigned long& current) {
  const char* const op = __func__;
  int result = -1;
  camlink::ReadLinesOf(path, op, [&](const std::string& line) {
    if (StartsWith(line, "[CMD]") || StartsWith(line, "[PARAM]")) return true;
    if (line.empty()) return false;
    // Read straight into the outputs; the last answer line wins.
    unsigned long* outputs[] = {&total, &current};
    bool good = ReadUnsignedItems(camlink::SplitWords(line), outputs, 2);
    LK_LOG_AS(op, LK_LOG_INFO, "Total(%u), Cur(%u)", Low32(total), Low32(current));
    if (good) {
      result = 0;
    } else {
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
    }
    return true;
  });
  return result;
}
