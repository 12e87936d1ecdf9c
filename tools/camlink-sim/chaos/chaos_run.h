#ifndef CAMLINK_SIM_CHAOS_RUN_H_
#define CAMLINK_SIM_CHAOS_RUN_H_

// chaos/: the chaos run and its hostile transport. chaos_random.h is the
// run's only source of chance; hostile_link.h and file_damage.h are what the
// transport does to a file; this file, chaos_command.cpp (the command roads)
// and chaos_notes.cpp (card texts and notifications) drive the exchanges and
// judge each one.
//
// The chaos run: many exchanges of every road between the two cameras over
// a hostile transport. The simulator draws every fault from one seed, knows
// what really happened to every file, and after each exchange checks what
// the hosts saw against it:
//   - a camera's wait ends within its bound, and nothing stays queued after
//     the host cancelled it;
//   - a wait gives 0 only when an answer of its type arrived, and an answer
//     that arrived intact reads back as the slave wrote it;
//   - a damaged or cut file is refused or reads back unchanged, never as
//     another value (unless the damage stayed inside a value: the format
//     has no check sum, so that is counted apart as undetectable);
//   - a play list pairs only as the master published it;
//   - a delete or a salvage is carried out once on the slave.
// What the protocol cannot tell apart (an answer matches its command by
// type alone, so a late answer of a cancelled command is taken for the next
// command of that type) is counted apart with its cause.

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "chaos/chaos_random.h"
#include "chaos/file_damage.h"
#include "scenarios/session.h"

namespace camsim {

struct ChaosAnswer;
struct ChaosCommand;

inline std::string Str(long long n) { return std::to_string(n); }

struct ChaosSettings {
  uint64_t seed = 1;
  long exchanges = 300;
  long shown = 6;  // exchanges shown in full in the transcript and the diagram
  // Both cameras seal their files: a late answer or a damaged file taken as
  // a value is then a violation, not an exchange that cannot be judged.
  bool sealed = false;
};
ChaosSettings& ChaosConfig();

class ChaosRun {
 public:
  ChaosRun(Session& s, const ChaosSettings& settings);
  void Run();

  // One file's fate as the sending camera's transport reported it.
  struct Sent {
    std::string name;
    FaultKind fault = FaultKind::kNone;
    std::string outcome;
    int copies = 0;
    std::string damage;
    bool withinValue = false;
  };

 private:
  enum Road {
    kDelete, kSalvage, kFormat, kSeek, kShotInfo, kPlayList, kClipCheck, kCardStatAsked,
    kMasterNotes, kSlaveNotes, kRoadCount
  };
  static const char* RoadName(int road);

  void Setup();
  void Exchange(long index);
  void RunCommand(Road road);
  // One try of a command; false when the master had to cancel its wait.
  bool CommandAttemptOf(const ChaosCommand& c, int attempt);
  void TakeServe(const ChaosCommand& c, const Sent& command, std::vector<ChaosAnswer>& answers);
  void TakeAnswers(const std::string& type, const std::vector<ChaosAnswer>& answers, bool awaited,
                   std::vector<std::string>& accepted);
  void RunNotes(Side from);
  void Finish();
  // The card text's slots as the writer's tables hold them.
  void SlotsOf(bool master, bool withInfo, std::string (&slots)[2]) const;
  // A card text read through `sent`: the whole mask, or each slot that was
  // read right.
  void JudgeCards(const Sent& sent, long mask, const std::string (&wrote)[2], const Record& read,
                  const std::vector<std::string>& fields, const std::string& reader);

  // Faults: drawn, noted, told to the camera that sends the file.
  FaultKind Draw(const std::vector<FaultKind>& kinds);
  void Arm(Side side, const std::string& file, FaultKind kind);
  Sent Fate(const Record& reply, const std::string& file, FaultKind kind);

  // Checks of one exchange.
  void Violation(const std::string& what);
  void Undetectable(const std::string& what);
  void Ambiguous(const std::string& cause);
  // A read of a file that went through `sent`: equal, refused, or another
  // value. `lenient`: the reader's format takes a damaged file as another
  // valid one by design (unknown tags ignored, numbers read as a decimal
  // prefix, a lost line keeps its default); only the play list, which
  // carries its own total, must refuse what it cannot pair as published.
  // `flagged`: the library logged the file's line as invalid, which tells
  // the host the file was damaged.
  // Sealed: an intact card text or notification refused as older than one
  // of its type read before in this exchange, which is right (the newer one
  // stands). Counted as an outcome; false for any other read.
  bool OlderRefused(const Sent& sent, const Record& read);
  // A card text or notification was read whole through `sent`.
  void ReadWhole(const Sent& sent) { m_readWhole.push_back(sent.name); }
  void JudgeRead(const Sent& sent, bool accepted, const std::string& wrote, const std::string& read,
                 const std::string& what, bool lenient = true, bool flagged = false);

  Session& m_s;
  ChaosSettings m_settings;
  ChaosRandom m_random;
  long m_index = 0;

  // Per exchange.
  std::vector<std::string> m_violations;
  std::string m_ambiguity;
  // Card texts and notifications read whole in this exchange, by file.
  std::vector<std::string> m_readWhole;

  // Figures.
  std::map<std::string, long> m_roads;
  std::map<std::string, long> m_faults;
  std::map<std::string, long> m_outcomes;
  std::map<std::string, long> m_ambiguities;
  long m_violationCount = 0;
  std::vector<std::string> m_firstViolations;

  // What the simulator knows of the cameras' state.
  int32_t m_masterFree[2] = {-1, -1};
  int32_t m_slaveFree[2] = {-1, -1};
  // Each card report names the other of two cards, so that it is a change.
  int m_masterVersion[2] = {0, 0};
  int m_slaveVersion[2] = {0, 0};
  std::string m_lastSetting;
  // An answer the slave's transport holds back past the master's patience,
  // to arrive while the next command of its type is queued.
  std::string m_staleType;
  std::string m_staleResp;
  std::string m_staleWrote;
  bool m_staleResultForm = false;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_CHAOS_RUN_H_
