#ifndef CAMLINK_SIM_SESSION_H_
#define CAMLINK_SIM_SESSION_H_

// One scenario's run on a fresh pair of cameras: the scenario asks a camera
// for a host action, waits for its answer, or claims the host's reaction to
// a file that arrived, and each of these is a step checked against what the
// library's behaviour must give. Everything else the cameras report (files
// crossing, library warnings) goes into the transcript in time order.

#include <stdint.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cameras/camera_process.h"
#include "scenarios/expectation.h"
#include "transcript/transcript.h"
#include "transport/record.h"

namespace camsim {

enum class Side { kMaster, kSlave };

// A camera stopped answering or went away: the scenario cannot go on.
class SessionAbort : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Session {
 public:
  // How long an answer, an arrival or a wait may take.
  static const int kAnswerTimeoutMs = 15000;
  static const int kLinkTimeoutMs = 75000;  // the library's 60-second time-out and then some

  Session(Transcript& transcript, CameraProcess& master, CameraProcess& slave);

  void Section(const std::string& title);

  // A host action on one camera, checked.
  Record Do(Side side, const Want& want, const std::string& action,
            const std::vector<std::string>& args = {});
  // A blocking host action started on a thread of the camera; Finish checks it.
  int Begin(Side side, const std::string& action, const std::vector<std::string>& args = {});
  Record Finish(int handle, const Want& want, int timeoutMs = kAnswerTimeoutMs);
  // The host's call `function` on the arrival of `file`, checked.
  Record Arrived(Side side, const std::string& file, const std::string& function, const Want& want);
  // Checks the bytes of the next crossing of `file` not yet checked: what
  // the receiving camera got must be `expected`.
  void Crossed(const std::string& file, const std::string& expected);
  // Fails a step for every arrival the scenario did not account for.
  void ExpectNoMoreArrivals();
  // True when a started wait has not been finished.
  bool HasOpenWaits() const { return !m_open.empty(); }

  // For long runs that check their own verdicts. Quiet: the files crossing
  // and the library's lines stay out of the transcript (transport failures
  // still fail a step).
  void SetQuiet(bool quiet) { m_quiet = quiet; }
  bool Quiet() const { return m_quiet; }
  // A host action whose reply the caller judges; shown as a note unless quiet.
  Record Call(Side side, const std::string& action, const std::vector<std::string>& args = {});
  // The host's next reaction `function` to `file`, taken quietly; false when
  // none came within `timeoutMs`.
  bool TakeReaction(Side side, const std::string& file, const std::string& function, Record& got,
                    int timeoutMs = kAnswerTimeoutMs);
  // Reactions that came and were not taken, after a pause of `settleMs`.
  std::vector<Record> LeftoverReactions(Side side, int settleMs);
  // A verdict of the caller's own: a step of the transcript.
  void Verdict(bool pass, const std::string& title, const std::string& detail);
  // A check whose verdict the protocol cannot give: neither passed nor
  // failed, counted as skipped and shown with its cause.
  void Undecided(const std::string& title, const std::string& cause);
  // A passed check of a long run, counted without an entry.
  void CountPassed() { m_transcript.CountPassed(); }

 private:
  struct Open {
    Side side;
    std::string action;
  };
  CameraProcess& Camera(Side side) { return side == Side::kMaster ? m_master : m_slave; }
  static const char* Name(Side side) { return side == Side::kMaster ? "master" : "slave"; }
  int Send(Side side, const std::string& action, const std::vector<std::string>& args);
  // Sends the action and waits for its reply; a camera silent past `timeoutMs`
  // aborts the session.
  Record Ask(Side side, const std::string& action, const std::vector<std::string>& args,
             int timeoutMs);
  // Takes in whatever the cameras report, until `done` or the deadline.
  template <typename Done>
  bool PumpUntil(Done done, int timeoutMs);
  void Take(Side side, const Record& incoming);
  // What the session holds of the cameras' reports, counted anew.
  void RecountHeld();
  void FlushBefore(int64_t atNs);
  void Step(Side side, const Record& got, const Want& want, bool reaction, int64_t atNs);
  void AddStep(Side side, const std::string& title, const std::string& result,
               const std::string& mismatches, bool reaction, int64_t atNs);

  Transcript& m_transcript;
  CameraProcess& m_master;
  CameraProcess& m_slave;
  bool m_quiet = false;
  int m_invalidLines[2] = {0, 0};  // "Invalid ..." log lines since each side's last reaction
  std::string m_refusal[2];        // the cause of a sealed file's refusal since then
  int m_nextId = 1;
  std::map<int, Record> m_replies;
  std::map<int, int64_t> m_started;
  std::map<int, Open> m_open;
  std::deque<Record> m_reactions[2];
  std::vector<Entry> m_pending;  // reported events not yet in the transcript
  std::map<std::string, std::deque<Entry>> m_crossings;  // not yet checked, by file
  size_t m_heldRecords = 0;
  size_t m_heldBytes = 0;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_SESSION_H_
