/*
 * Maps command and notification types to their names and back, and builds each type's command file
 * path and its ".cmp" completion file path inside the exchange directory. All lookups use one name
 * table, so CmdName, CmdTypeOf and both path builders always agree. A type outside the valid range
 * gives an empty name or path. The CLinkUtil members only pass a queue entry's type on to these
 * functions.
 */
#include "command/cmd_names.h"

#include <stdlib.h>

#include "camlink/link_util.h"
#include "command/words.h"

namespace camlink {
namespace {

// Fixed slots of 16 characters, indexed by type.
const char kCmdNames[LK_CMD_TYPE_NUM][16] = {
    "none",        "Cmd_PL",         "Cmd_Fmt",    "Cmd_Del",      "Cmd_Svg",
    "Cmd_Seek",    "Cmd_ShotInf",    "Cmd_ChkClip", "Cmd_Q7Inf",   "Cmd_Q7Stat",
    "Cmd_ChkSum",  "Cmd_ServiceLog", "N_Q7Inf",    "N_Q7Stat",     "N_RecInfo",
    "N_StrideType", "N_PBStat",      "N_ShotUmid", "N_BESetting",  "N_SlaveUp",
    "N_ReqQ7Stat",
};

const char kDefaultDir[] = "/var/tmp/";

}  // namespace

const char* CmdName(int32_t type) {
  // Checked before indexing, because a negative or too large type would read outside the table.
  return IsValidCmdType(type) ? kCmdNames[type] : "";
}

int CmdTypeOf(const std::string& name) {
  for (int type = 0; type < LK_CMD_TYPE_NUM; ++type) {
    if (name == kCmdNames[type]) return type;
  }
  // A name that matches nothing returns 0, the same result as a match of the first slot's name, so
  // callers cannot tell the two apart.
  return 0;
}

const char* WholeAnswerTag(int32_t type) {
  switch (type) {
    case LK_CMD_SEEK:
      return "[SEEKINFO]";
    case LK_CMD_SHOTINF:
      return "[SHOTINFO]";
    case LK_CMD_PL:
    case LK_CMD_FMT:
    case LK_CMD_DEL:
    case LK_CMD_SVG:
    case LK_CMD_CHKCLIP:
    case LK_CMD_CHKSUM:
    case LK_CMD_SERVICELOG:
      return "[RESP]";
    default:
      return nullptr;
  }
}

std::string FileDir() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the host sets its environment before it loads us
  const char* dir = getenv("LK_FILE_DIR");
  // An empty LK_FILE_DIR counts as unset. Otherwise a slash is added only when it is missing, so
  // "/data" and "/data/" both give "/data/". The check above also keeps back() off an empty
  // string.
  if (dir == nullptr || dir[0] == '\0') return kDefaultDir;
  std::string result(dir);
  if (result.back() != '/') result += '/';
  return result;
}

std::string FilePath(const std::string& name) { return FileDir() + name; }

std::string CmdFilePath(int32_t type) {
  return IsValidCmdType(type) ? FilePath(CmdName(type)) : std::string();
}

std::string RespFilePath(int32_t type) {
  // For example, the name "Cmd_Fmt" under the default directory gives "/var/tmp/Cmd_Fmt.cmp".
  return IsValidCmdType(type) ? FilePath(CmdName(type)) + ".cmp" : std::string();
}

}  // namespace camlink

std::string CLinkUtil::GetCmdName(LinkQueue& q) { return camlink::CmdName(q.type); }

int CLinkUtil::GetCmdType(std::string& name) { return camlink::CmdTypeOf(name); }

std::string CLinkUtil::GetCmdFilePath(LinkQueue& q) {
  return camlink::TextOrEmpty([&] { return camlink::CmdFilePath(q.type); });
}

std::string CLinkUtil::GetRespCmdFilePath(LinkQueue& q) {
  return camlink::TextOrEmpty([&] { return camlink::RespFilePath(q.type); });
}
