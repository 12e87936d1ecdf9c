// The generic single-number notification, under any command or notification
// type; its reader is the strict one of the family.

#include <exception>
#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "command/cmd_names.h"
#include "command/line_reader.h"
#include "command/numbers.h"
#include "command/words.h"
#include "link/log.h"
#include "param/param_line_writer.h"
#include "syncpb/frame_units.h"

int CLinkUtil::SetParamULong(LK_CMD_TYPE type, unsigned long value) {
  return camlink::ResultOf(
      camlink::WriteParamLine(type, "SetParamULong", camlink::WriterWording::kErr,
                              [&]() { return camlink::ToDecimal(camlink::Low32(value)); }));
}

int CLinkUtil::GetParamULong(LK_CMD_TYPE type, unsigned long& value) {
  std::string path;
  int result = -1;
  try {
    path = camlink::CmdFilePath(type);
    camlink::LineReader reader;
    if (!reader.Open(path)) {
      LK_LOG(LK_LOG_ERROR, "%s open err", path.c_str());
      return -1;
    }
    std::string line;
    while (reader.Next(line)) {
      if (camlink::StartsWith(line, "[CMD]")) continue;
      if (line.empty()) break;
      std::vector<std::string> words = camlink::SplitWords(line);
      uint32_t number = 0;
      if (words.size() < 2 || !camlink::ParseULongWord(words[1], number)) {
        LK_LOG(LK_LOG_WARN, "Invalid line(%s)", line.c_str());
        continue;
      }
      if (words[0] == "[PARAM]") {
        value = number;
        result = 0;
        break;
      }
    }
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_INFO, "%s Read Err", path.c_str());
  }
  return result;
}
