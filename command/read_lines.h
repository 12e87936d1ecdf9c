#ifndef CAMLINK_COMMAND_READ_LINES_H_
#define CAMLINK_COMMAND_READ_LINES_H_

#include <stdint.h>

#include <exception>
#include <string>

#include "command/cmd_names.h"
#include "command/line_reader.h"
#include "command/seal.h"
#include "link/log.h"

namespace camlink {

// Hands each line of the file at `path` to `onLine(line)` until it returns
// false or the file ends. A file that cannot be opened is logged at error
// level "%s open err", a standard exception at info level "%s Read Err", both
// with the path under `function`; an exception ends the reading. A null path
// names no file.
template <class OnLine>
void ReadLinesOf(const char* path, const char* function, OnLine onLine) {
  if (path == nullptr) path = "";
  try {
    LineReader reader;
    ReceivedOpen opened = OpenReceived(reader, path, function);
    if (opened != ReceivedOpen::kOpened) {
      if (opened == ReceivedOpen::kUnopened) LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path);
      return;
    }
    std::string line;
    while (reader.Next(line) && onLine(line)) {
    }
  } catch (const std::exception&) {
    LK_LOG_AS(function, LK_LOG_INFO, "%s Read Err", path);
  }
}

// The same for the command file of `type`.
template <class OnLine>
void ReadCmdFileLines(int32_t type, const char* function, OnLine onLine) {
  std::string path;
  try {
    path = CmdFilePath(type);
  } catch (const std::exception&) {
    LK_LOG_AS(function, LK_LOG_INFO, "%s Read Err", path.c_str());
    return;
  }
  ReadLinesOf(path.c_str(), function, onLine);
}

}  // namespace camlink

#endif  // CAMLINK_COMMAND_READ_LINES_H_
