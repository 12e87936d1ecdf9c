/*
 * Opens the command file of a given type for writing or for reading, logging an open error under
 * the caller's function name.
 */
#include "clip/cmd_file.h"

#include "command/cmd_names.h"
#include "command/seal.h"

namespace camlink {

bool OpenCmdFileToWrite(FileWriter& writer, int32_t type, const char* function) {
  std::string path = CmdFilePath(type);
  if (writer.Open(path)) return true;
  LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
  return false;
}

bool OpenCmdFileToRead(LineReader& reader, int32_t type, std::string& path, const char* function) {
  path = CmdFilePath(type);
  ReceivedOpen opened = OpenReceived(reader, path.c_str(), function);
  // Only kUnopened is logged here; any other result besides kOpened returns false without a
  // message from this function.
  if (opened == ReceivedOpen::kOpened) return true;
  if (opened == ReceivedOpen::kUnopened) LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
  return false;
}

}  // namespace camlink
