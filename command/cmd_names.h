#ifndef CAMLINK_COMMAND_CMD_NAMES_H_
#define CAMLINK_COMMAND_CMD_NAMES_H_

#include <string>

#include "camlink/lk_types.h"

namespace camlink {

// True for the 21 types 0..20.
inline bool IsValidCmdType(int32_t type) { return type >= 0 && type < LK_CMD_TYPE_NUM; }
// Name of a command or notification type; the empty text outside 0..20.
const char* CmdName(int32_t type);
// The type named exactly `name`, searching from 0 upward; 0 when none matches.
int CmdTypeOf(const std::string& name);

// The line a whole answer to `type` holds when it has no "[RESP]" line: the
// seek and shot information answers' own lines, or "[RESP]" itself for a
// command answered only with a result. Null where no line is needed: a card
// text (which may be empty), or a type that is no command.
const char* WholeAnswerTag(int32_t type);

// The directory of every exchanged file: "/var/tmp/", or the directory named
// by LK_FILE_DIR, always ending with "/".
std::string FileDir();
// Directory plus name.
std::string FilePath(const std::string& name);
// Command file and completion file of a type; empty outside 0..20.
std::string CmdFilePath(int32_t type);
std::string RespFilePath(int32_t type);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_CMD_NAMES_H_
