// The generic single-number notification, under any command or notification
// type; its reader is the strict one of the family.

#include <stdint.h>

#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "command/numbers.h"
#include "command/read_lines.h"
#include "command/words.h"
#include "link/log.h"
#include "param/param_line_writer.h"

int CLinkUtil::SetParamULong(LK_CMD_TYPE type, unsigned long value) {
  // The cast keeps the low 32 bits: where unsigned long is 64 bits wide, 4294967296 is written as
  // "0".
  return camlink::ResultOf(
      camlink::WriteParamLine(type, "SetParamULong", camlink::WriterWording::kErr,
                              [&]() { return camlink::ToDecimal(static_cast<uint32_t>(value)); }));
}

int CLinkUtil::GetParamULong(LK_CMD_TYPE type, unsigned long& value) {
  const char* const op = __func__;
  // Stays -1 when an empty line or the file's end comes before a valid [PARAM] line.
  int result = -1;
  camlink::ReadCmdFileLines(type, op, [&](const std::string& line) {
    if (camlink::StartsWith(line, "[CMD]")) return true;
    if (line.empty()) return false;
    std::vector<std::string> words = camlink::SplitWords(line);
    uint32_t number = 0;
    // Unlike the lenient reader, a line whose second word is not a number is logged as invalid
    // before its tag is even looked at, and reading goes on.
    if (words.size() < 2 || !camlink::ParseULongWord(words[1], number)) {
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      return true;
    }
    if (words[0] != "[PARAM]") return true;
    value = number;
    result = 0;
    return false;
  });
  return result;
}
