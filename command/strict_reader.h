#ifndef CAMLINK_COMMAND_STRICT_READER_H_
#define CAMLINK_COMMAND_STRICT_READER_H_

#include "camlink/lk_types.h"
#include "command/line_reader.h"

namespace camlink {

// The strict line reader of command and completion files: reads "[CMD]" into
// q.type, "[RESP]" into q.resp and "[RESPSUB]" into q.respSub, up to the end of
// the file or its first empty line. Lines of fewer than two words are logged
// at trace level under `function` and skipped; other tags are ignored.
void ReadCmdLines(LineReader& reader, LinkQueue& q, const char* function);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_STRICT_READER_H_
