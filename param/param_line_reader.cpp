/*
 * Reads a notification's command file through the received-file opener and returns the words of
 * its first [PARAM] line, turning any std::exception in building the path, opening or reading into
 * -1.
 */
#include "param/param_line_reader.h"

#include <exception>

#include "command/cmd_names.h"
#include "command/line_reader.h"
#include "command/seal.h"
#include "command/words.h"
#include "link/log.h"

namespace camlink {

int ReadParamWords(int32_t type, const char* function, std::vector<std::string>& values) {
  std::string path;
  try {
    path = CmdFilePath(type);
    LineReader reader;
    ReceivedOpen opened = OpenReceived(reader, path.c_str(), function);
    // Only kUnopened is logged here; another failed open returns -1 without this log.
    if (opened != ReceivedOpen::kOpened) {
      if (opened == ReceivedOpen::kUnopened) {
        LK_LOG_AS(function, LK_LOG_ERROR, "%s open error", path.c_str());
      }
      return -1;
    }
    std::string line;
    while (reader.Next(line)) {
      // [CMD] is tested first, so a line holding both tags is skipped.
      if (line.find("[CMD]") != std::string::npos) continue;
      if (line.empty() || line.find("[PARAM]") == std::string::npos) continue;
      std::vector<std::string> words = SplitWords(line);
      words.erase(words.begin());  // the tag
      values.swap(words);
      return 0;
    }
  } catch (const std::exception&) {
    LK_LOG_AS(function, LK_LOG_ERROR, "%s Read Error", path.c_str());
  }
  return -1;
}

}  // namespace camlink
