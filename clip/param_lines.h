#ifndef CAMLINK_CLIP_PARAM_LINES_H_
#define CAMLINK_CLIP_PARAM_LINES_H_

#include <string>

#include "command/line_reader.h"
#include "command/words.h"

namespace camlink {

// Hands each line of a delete or salvage file to `take`, skipping "[CMD]"
// lines, up to the end of the file or its first empty line; `take` answers
// false to stop early.
template <class Take>
void ReadParamLines(LineReader& reader, Take take) {
  std::string line;
  while (reader.Next(line)) {
    if (StartsWith(line, "[CMD]")) continue;
    if (line.empty() || !take(line)) break;
  }
}

}  // namespace camlink

#endif  // CAMLINK_CLIP_PARAM_LINES_H_
