// The recording-settings text: one comma-separated word sent as a
// notification, and the receiving side's detection of a changed text.

#include <exception>
#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "command/read_lines.h"
#include "command/words.h"
#include "link/log.h"
#include "param/param_line_writer.h"

namespace {

// The pieces between commas; empty pieces add nothing.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // "<=" lets a text with no comma after its last piece still yield that piece: "a,,b" gives a and
  // b, and "" gives nothing.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) pieces.emplace_back(text, start, comma - start);
    start = comma + 1;
  }
  return pieces;
}

}  // namespace

int CLinkUtil::SetBESetting(std::string& setting) {
  camlink::WriteOutcome outcome = camlink::WriteParamLine(
      LK_NOTIFY_BESETTING, "SetBESetting", camlink::WriterWording::kErr,
      [&]() { return setting; });
  int result = camlink::ResultOf(outcome);
  if (outcome != camlink::WriteOutcome::kOpenFailed) {
    LK_LOG(LK_LOG_TRACE, "SetBESetting(%d)", result);
  }
  return result;
}

bool CLinkUtil::IsChangeBESetting(std::vector<std::string>& settings) {
  const char* const op = __func__;
  std::string value;
  bool found = false;
  // The callback's true reads on and false stops: an empty line ends the search, and so does the
  // first line whose first word is [PARAM].
  camlink::ReadCmdFileLines(LK_NOTIFY_BESETTING, op, [&](const std::string& line) {
    if (camlink::StartsWith(line, "[CMD]")) return true;
    if (line.empty()) return false;
    std::vector<std::string> words = camlink::SplitWords(line);
    if (words.size() < 2) {
      LK_LOG_AS(op, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
      return true;
    }
    // Every line of two or more words overwrites value, but only a [PARAM] line sets found and
    // stops the reading.
    value = words[1];
    found = words[0] == "[PARAM]";
    return !found;
  });
  // A text equal to the last one accepted counts as no change and leaves `settings` as the caller
  // gave it.
  if (!found || value == m_beSetting) return false;
  try {
    // Both are replaced together, or neither.
    std::vector<std::string> pieces = SplitAtCommas(value);
    m_beSetting = value;
    settings.swap(pieces);
    return true;
  } catch (const std::exception&) {
    // When the split throws, m_beSetting keeps its old value, so the same text is reported as a
    // change on a later call.
    return false;
  }
}
