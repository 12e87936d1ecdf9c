/*
 * Prints a run's transcript as terminal text and keeps a bounded copy of its entries for the
 * diagram. Add is the single entry point: it decides whether to keep the entry, prints one form
 * per kind while counting step verdicts, and flushes so that output appears as the run goes. All
 * entry text passes through TerminalSafe before it is printed. Clock shows times relative to the
 * start given to the constructor.
 */
#include "transcript/transcript.h"

namespace camsim {

std::string TerminalSafe(const std::string& text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // Only printable ASCII passes. Every other byte, including each byte of UTF-8 text, is shown
    // as its hex code: an escape byte 0x1b prints as the four characters \x1b.
    if ((u >= 0x20 && u < 0x7F) || c == '\t' || (keepLineEnds && c == '\n')) {
      out += c;
    } else {
      char code[8];
      snprintf(code, sizeof(code), "\\x%02x", u);
      out += code;
    }
  }
  return out;
}

std::string FormatDuration(int64_t ns) {
  char text[32];
  // Durations below one second are shown in milliseconds with two decimals, so 1,250,000 ns gives
  // "1.25 ms". From 1e9 ns on they are shown in seconds, so 61,400,000,000 ns gives "61.40 s".
  if (ns < 1000000000) {
    snprintf(text, sizeof(text), "%.2f ms", static_cast<double>(ns) / 1e6);
  } else {
    snprintf(text, sizeof(text), "%.2f s", static_cast<double>(ns) / 1e9);
  }
  return text;
}

std::string Transcript::Clock(int64_t atNs) const {
  char text[32];
  // The fixed width keeps entry text aligned: 2.5 s after the start prints "[   2.500]".
  snprintf(text, sizeof(text), "[%8.3f]", static_cast<double>(atNs - m_startNs) / 1e9);
  return text;
}

// File contents are shown line by line; a line end missing at the end of the
// file, or an empty line, is visible.
void Transcript::PrintContent(const std::string& content) {
  size_t start = 0;
  while (start < content.size()) {
    // Splitting is on '\n'. Content that ends with '\n' prints no extra empty line, because start
    // then equals the size and the loop ends.
    size_t end = content.find('\n', start);
    bool lastWithoutEnd = end == std::string::npos;
    std::string line = content.substr(start, lastWithoutEnd ? std::string::npos : end - start);
    fprintf(m_out, "%16s| %s%s\n", "", TerminalSafe(line).c_str(), lastWithoutEnd ? "   (no line end)" : "");
    if (lastWithoutEnd) break;
    start = end + 1;
  }
  // Empty content prints nothing in the loop, so it gets its own marker.
  if (content.empty()) fprintf(m_out, "%16s| (empty file)\n", "");
}

void Transcript::Add(const Entry& e) {
  size_t bytes = e.title.size() + e.detail.size() + e.result.size();
  // An entry is kept only while keeping is on, nothing has been cut, and both bounds hold. The
  // byte test is written as a subtraction so it cannot overflow, since m_keptBytes never exceeds
  // kMaxKeptBytes. Once one entry misses, m_cut stays set and no later entry is kept, even a
  // smaller one, so the kept entries are an unbroken beginning of the run.
  if (m_keep && !m_cut && m_entries.size() < kMaxKeptEntries && bytes <= kMaxKeptBytes - m_keptBytes) {
    m_entries.push_back(e);
    m_keptBytes += bytes;
  } else if (m_keep && !m_cut) {
    m_cut = true;
    fprintf(m_out, "%s      (the run's record for the diagram is full: %zu entries kept, the rest only printed)\n",
            Clock(e.atNs).c_str(), m_entries.size());
  }
  // The sanitized strings are held in locals before their c_str pointers are taken, so the
  // pointers stay valid through the fprintf calls below.
  const std::string camera = TerminalSafe(e.camera), peerText = TerminalSafe(e.peer);
  const std::string titleText = TerminalSafe(e.title), resultText = TerminalSafe(e.result);
  const char *who = camera.c_str(), *peer = peerText.c_str();
  const char *title = titleText.c_str(), *result = resultText.c_str();
  switch (e.kind) {
    case Entry::kScenario:
      fprintf(m_out, "\n=== %s ===\n", title);
      break;
    case Entry::kSection:
      fprintf(m_out, "\n--- %s\n", title);
      break;
    case Entry::kStep:
      // Only steps count toward the verdicts; every other kind is only printed.
      if (e.pass) {
        ++m_passed;
      } else {
        ++m_failed;
      }
      fprintf(m_out, "%s %-4s %-6s %s%s = %s\n", Clock(e.atNs).c_str(), e.pass ? "ok" : "FAIL", who,
              e.reaction ? "<- " : "", title, result);
      // A step's detail keeps its line ends, so multi-line mismatches print as separate lines
      // under the step.
      if (!e.detail.empty()) fprintf(m_out, "%16s%s\n", "", TerminalSafe(e.detail, true).c_str());
      break;
    case Entry::kWaitBegun:
      fprintf(m_out, "%s      %-6s %s ... waiting\n", Clock(e.atNs).c_str(), who, title);
      break;
    case Entry::kTransfer:
      fprintf(m_out, "%s      %s ==%s==> %s   %zu bytes in %s\n", Clock(e.atNs).c_str(), who,
              title, peer, e.detail.size(), FormatDuration(e.tookNs).c_str());
      PrintContent(e.detail);
      break;
    case Entry::kDropped:
      fprintf(m_out, "%s      %s ==%s==X %s   dropped on purpose (%s)\n", Clock(e.atNs).c_str(), who,
              title, peer, result);
      PrintContent(e.detail);
      break;
    case Entry::kCorrupted:
      fprintf(m_out, "%s      %s's transport corrupts %s: %s\n", Clock(e.atNs).c_str(), who,
              title, TerminalSafe(e.detail).c_str());
      break;
    case Entry::kLog:
      fprintf(m_out, "%s      %-6s library %s: %s\n", Clock(e.atNs).c_str(), who, result, title);
      break;
    case Entry::kNote:
      fprintf(m_out, "%s      %s\n", Clock(e.atNs).c_str(), title);
      break;
  }
  // Each entry is flushed at once, so the transcript can be followed live and an abrupt end loses
  // nothing already added.
  fflush(m_out);
}

void Transcript::PrintSummary() {
  fputc('\n', m_out);
  // The skipped line appears only when at least one check was skipped.
  if (m_skipped > 0) fprintf(m_out, "%d skipped: the protocol cannot judge them\n", m_skipped);
  fprintf(m_out, "%d passed, %d failed\n", m_passed, m_failed);
  fflush(m_out);
}

}  // namespace camsim
