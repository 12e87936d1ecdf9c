#ifndef CAMLINK_PARAM_PARAM_LINE_WRITER_H_
#define CAMLINK_PARAM_PARAM_LINE_WRITER_H_

#include <stdint.h>

#include <string>

#include "command/cmd_file_writer.h"

namespace camlink {

// Writes a notification's two lines, "[CMD] <name>" and "[PARAM] " followed
// by the text that `buildValue()` returns.
template <class BuildValue>
WriteOutcome WriteParamLine(int32_t type, const char* function, WriterWording wording,
                            BuildValue buildValue) {
  return WriteCmdFile(type, function, wording,
                      [&]() { return "[PARAM] " + buildValue() + "\n"; });
}

}  // namespace camlink

#endif  // CAMLINK_PARAM_PARAM_LINE_WRITER_H_
