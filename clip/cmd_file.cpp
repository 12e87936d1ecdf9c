#include "clip/cmd_file.h"

#include "command/cmd_names.h"

namespace camlink {

bool OpenCmdFileToWrite(FileWriter& writer, int32_t type, const char* function) {
  std::string path = CmdFilePath(type);
  if (writer.Open(path)) return true;
  LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
  return false;
}

bool OpenCmdFileToRead(LineReader& reader, int32_t type, std::string& path, const char* function) {
  path = CmdFilePath(type);
  if (reader.Open(path)) return true;
  LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
  return false;
}

}  // namespace camlink
