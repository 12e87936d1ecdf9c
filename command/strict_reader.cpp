/*
 * Parses the tagged lines of a command or completion file into a LinkQueue: "[CMD]" sets the type,
 * "[RESP]" and "[RESPSUB]" the results by the prefix convention. When `seen` is given it also
 * records each tag once, the first number line without digits and the first cut number line, so
 * callers such as RespCmd can refuse a damaged answer. Any exception ends reading with the fields
 * parsed so far kept.
 */
#include "command/strict_reader.h"

#include <exception>
#include <string>
#include <vector>

#include "command/cmd_names.h"
#include "command/numbers.h"
#include "command/words.h"
#include "link/log.h"

namespace camlink {

// Linear search; tags are pushed only once, so the list stays short.
bool CmdLinesSeen::Has(const std::string& tag) const {
  for (const std::string& t : tags) {
    if (t == tag) return true;
  }
  return false;
}

void ReadCmdLines(LineReader& reader, LinkQueue& q, const char* function, CmdLinesSeen* seen) {
  try {
    std::string line;
    while (reader.Next(line)) {
      // Lines after the first empty line are never read.
      if (line.empty()) break;  // an empty line ends the content
      std::vector<std::string> words = SplitWords(line);
      // Lines with fewer than two words are logged, skipped and not recorded in `seen`.
      if (words.size() < 2) {
        LK_LOG_AS(function, LK_LOG_TRACE, "Invalid line(%s)", line.c_str());
        continue;
      }
      const std::string& tag = words[0];
      const std::string& value = words[1];
      if (tag == "[CMD]") {
        // An unknown name leaves q.type unchanged; a later "[CMD]" line overwrites an earlier one.
        for (int type = 0; type < LK_CMD_TYPE_NUM; ++type) {
          if (value == CmdName(type)) {
            q.type = static_cast<LK_CMD_TYPE>(type);
            break;
          }
        }
      } else if (tag == "[RESP]") {
        // "12abc" gives 12 and "x" gives 0; HasDecimalPrefix below flags the second case.
        q.resp = ParseLongPrefix(value.c_str());
      } else if (tag == "[RESPSUB]") {
        q.respSub = ParseULongPrefix(value.c_str());
      }
      if (seen == nullptr) continue;
      if (!seen->Has(tag)) seen->tags.push_back(tag);
      bool number = tag == "[RESP]" || tag == "[RESPSUB]";
      if (number && !HasDecimalPrefix(value.c_str()) && seen->numberWithoutDigits.empty()) {
        seen->numberWithoutDigits = line;
      }
      // Only number lines are checked for being cut, and only the first one is kept.
      if (number && reader.LastLineCut() && seen->cutNumber.empty()) seen->cutNumber = line;
    }
  } catch (const std::exception&) {
    // Reading ends as if the file had ended; what was read stands.
  }
}

}  // namespace camlink
