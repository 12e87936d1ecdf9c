#ifndef CAMLINK_SIM_TRANSCRIPT_H_
#define CAMLINK_SIM_TRANSCRIPT_H_

// transcript/: what a person reads of a run. Every host call, crossing file
// and library log line becomes an entry (a camera's own reports through
// report_entry.h), printed as the transcript (this file) and drawn as a
// sequence diagram (svg_diagram.h).
//
// The run as a person reads it: each host call and its result with its
// verdict, each file that crosses the link with its content and the time the
// crossing took, the library's warnings, and the count of passed and failed
// steps. Every entry is also kept for the sequence diagram.

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace camsim {

// Text from files and from the other camera reaches the terminal only as
// printable characters: a control byte or escape sequence in a damaged or
// hostile file must not drive the terminal. Such bytes are shown as \xNN;
// tabs stay, and line ends when `keepLineEnds`.
std::string TerminalSafe(const std::string& text, bool keepLineEnds = false);

struct Entry {
  enum Kind {
    kScenario,   // title: the scenario's name and purpose
    kSection,    // title: what the next steps do
    kStep,       // a checked host call or reaction
    kWaitBegun,  // a blocking wait started on its own thread
    kTransfer,   // a file crossed the link
    kDropped,    // the transport dropped a file on purpose
    kCorrupted,  // the transport changed a file on purpose
    kLog,        // a library log line
    kNote,       // anything else worth saying
  };
  explicit Entry(Kind k) : kind(k) {}

  Kind kind;
  int64_t atNs = 0;
  std::string camera;   // who acted; for files the sender
  std::string peer;     // for files: the receiver
  std::string title;    // the call, the file name, the section title
  std::string result;   // a step's result, a log line's level
  std::string detail;   // a file's content, a step's mismatches
  int64_t tookNs = -1;  // a crossing's or a wait's duration
  bool reaction = false;  // a step the host took on a file's arrival
  bool pass = true;
};

class Transcript {
 public:
  Transcript(FILE* out, int64_t startNs) : m_out(out), m_startNs(startNs) {}

  void Add(const Entry& entry);
  // Entries are kept for the diagram up to a bound (kMaxKeptEntries, and
  // kMaxKeptBytes of text): a long or flooded run prints all and keeps a
  // beginning. A program that draws no diagram keeps none.
  static const size_t kMaxKeptEntries = 200000;
  static const size_t kMaxKeptBytes = 64u << 20;
  void KeepEntries(bool keep) { m_keep = keep; }
  bool EntriesCut() const { return m_cut; }
  int Passed() const { return m_passed; }
  int Failed() const { return m_failed; }
  // Counted without an entry: a long run's passing checks, and checks whose
  // verdict the protocol itself cannot give (shown as skipped).
  void CountPassed() { ++m_passed; }
  void CountSkipped() { ++m_skipped; }
  int Skipped() const { return m_skipped; }
  const std::vector<Entry>& Entries() const { return m_entries; }
  // The closing line, "N passed, N failed", after a line "N skipped: ..."
  // when any were.
  void PrintSummary();

 private:
  void PrintContent(const std::string& content);
  std::string Clock(int64_t atNs) const;

  FILE* m_out;
  int64_t m_startNs;
  int m_passed = 0;
  int m_failed = 0;
  int m_skipped = 0;
  std::vector<Entry> m_entries;
  bool m_keep = true;
  bool m_cut = false;
  size_t m_keptBytes = 0;
};

// "1.25 ms", "61.4 s".
std::string FormatDuration(int64_t ns);

}  // namespace camsim

#endif  // CAMLINK_SIM_TRANSCRIPT_H_
