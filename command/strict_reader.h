#ifndef CAMLINK_COMMAND_STRICT_READER_H_
#define CAMLINK_COMMAND_STRICT_READER_H_

#include <string>
#include <vector>

#include "camlink/lk_types.h"
#include "command/line_reader.h"

namespace camlink {

// The strict line reader of command and completion files: reads "[CMD]" into
// q.type, "[RESP]" into q.resp and "[RESPSUB]" into q.respSub, up to the end of
// the file or its first empty line. Lines of fewer than two words are logged
// at trace level under `function` and skipped; other tags are ignored.
//
// `seen`, when given, tells what the lines held: the tags of two words that
// were read, and the first "[RESP]" or "[RESPSUB]" line whose value has no
// digits. A writer never makes such a value; it is a damaged file, which
// reads as 0.
struct CmdLinesSeen {
  std::vector<std::string> tags;
  std::string numberWithoutDigits;
  // A result line that ends the file without its newline: every writer ends
  // it with one, so the writer was stopped half way ("[RESP] -1" of -12).
  std::string cutNumber;
  bool Has(const std::string& tag) const;
};
void ReadCmdLines(LineReader& reader, LinkQueue& q, const char* function,
                  CmdLinesSeen* seen = nullptr);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_STRICT_READER_H_
