#ifndef CAMLINK_CLIP_CMD_FILE_H_
#define CAMLINK_CLIP_CMD_FILE_H_

// Opening the command files of the clip commands, and reading the delete and
// salvage files line by line, with the messages every such operation logs
// under its own name.

#include <stdint.h>

#include <exception>
#include <string>

#include "command/file_writer.h"
#include "command/line_reader.h"
#include "command/words.h"
#include "link/log.h"

namespace camlink {

// Opens the command file of `type`; "%s open err" when it cannot be opened.
bool OpenCmdFileToWrite(FileWriter& writer, int32_t type, const char* function);
bool OpenCmdFileToRead(LineReader& reader, int32_t type, std::string& path, const char* function);

// Hands each line of the delete or salvage file of `type` to `take`, skipping
// "[CMD]" lines, up to the end of the file or its first empty line; `take`
// answers false to stop early. A standard exception ends the reading with
// "%s Read Err", keeping what was taken. False only when the file could not
// be opened.
template <class Take>
bool ReadParamFile(int32_t type, const char* function, Take take) {
  std::string path;
  try {
    LineReader reader;
    if (!OpenCmdFileToRead(reader, type, path, function)) return false;
    std::string line;
    while (reader.Next(line)) {
      if (StartsWith(line, "[CMD]")) continue;
      if (line.empty() || !take(line)) break;
    }
  } catch (const std::exception&) {
    LK_LOG_AS(function, LK_LOG_INFO, "%s Read Err", path.c_str());
  }
  return true;
}

}  // namespace camlink

#endif  // CAMLINK_CLIP_CMD_FILE_H_
