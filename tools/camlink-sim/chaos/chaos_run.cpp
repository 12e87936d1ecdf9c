/*
 * Drives the chaos run: Setup has both cameras report their cards, then each exchange draws one
 * road, arms file faults, runs a command or a pair of notifications, and checks what each host
 * read against what was written. Fate records how the transport carried a file, and JudgeRead and
 * OlderRefused sort each read into a pass, an expected refusal, an ambiguity or a violation. Every
 * chance comes from m_random, so a seed replays the same sequence of draws. Per-exchange
 * violations, ambiguity and whole reads are reset at each exchange's start, and Finish releases
 * any answer still held and prints the tallies.
 */
#include "chaos/chaos_run.h"

#include <inttypes.h>
#include <stdio.h>

#include "host/recording.h"
#include "scenarios/scenario_steps.h"
#include "transcript/transcript.h"

namespace camsim {
namespace {

// One fault in this many files, on average: 1 in 3.
const uint32_t kFaultPercent = 33;
// At most this many failing exchanges are listed in the summary, while m_violationCount still
// counts all of them.
const size_t kViolationsShown = 20;

}  // namespace

// One settings object, made on first use and kept for the program's life; RunChaos builds each run
// from it.
ChaosSettings& ChaosConfig() {
  static ChaosSettings settings;
  return settings;
}

ChaosRun::ChaosRun(Session& s, const ChaosSettings& settings)
    : m_s(s), m_settings(settings), m_random(settings.seed) {}

const char* ChaosRun::RoadName(int road) {
  // Indexed by road number, so the order must follow the Road values, and road must lie between 0
  // and kRoadCount - 1.
  static const char* const kNames[kRoadCount] = {
      "delete", "salvage", "format", "seek", "shot information", "play list", "clip check",
      "card status asked", "master notifications", "slave notifications"};
  return kNames[road];
}

FaultKind ChaosRun::Draw(const std::vector<FaultKind>& kinds) {
  // A fault is drawn about 33 times in a hundred. Only then is its kind drawn, so no fault costs
  // one draw and a fault costs two.
  if (!m_random.Chance(kFaultPercent)) return FaultKind::kNone;
  return kinds[m_random.Below(static_cast<uint32_t>(kinds.size()))];
}

void ChaosRun::Arm(Side side, const std::string& file, FaultKind kind) {
  // kNone takes no draws. Any other fault takes two more, passed with the FaultNext call on the
  // side that writes the file.
  if (kind == FaultKind::kNone) return;
  uint32_t a = static_cast<uint32_t>(m_random.Next());
  uint32_t b = static_cast<uint32_t>(m_random.Next());
  m_s.Call(side, "FaultNext", {file, FaultKindName(kind), Str(a), Str(b)});
}

ChaosRun::Sent ChaosRun::Fate(const Record& reply, const std::string& file, FaultKind kind) {
  Sent sent;
  sent.name = file;
  sent.fault = kind;
  // Only the outcomes failed, dropped, twice, held and damaged are counted below; any other value
  // passes without a tally.
  sent.outcome = reply.Get("carried");
  sent.copies = static_cast<int>(reply.GetInt("copies", 0));
  sent.damage = reply.Get("damage");
  sent.withinValue = reply.Get("withinValue") == "yes";
  if (sent.outcome == "failed") Violation("the transport could not carry " + file);
  if (sent.outcome == "dropped") ++m_faults["drop"];
  if (sent.outcome == "twice") ++m_faults["duplicate"];
  // A held file is tallied as a reorder or as a delay, according to the fault that was armed.
  if (sent.outcome == "held") ++m_faults[kind == FaultKind::kReorder ? "reorder" : "delay"];
  if (sent.outcome == "damaged") ++m_faults[reply.Get("damageKind")];
  return sent;
}

void ChaosRun::Violation(const std::string& what) { m_violations.push_back(what); }

void ChaosRun::Undetectable(const std::string& what) { Ambiguous(what); }

void ChaosRun::Ambiguous(const std::string& cause) {
  // Only the first cause in an exchange is kept, and that is the one Exchange tallies.
  if (m_ambiguity.empty()) m_ambiguity = cause;
}

// A refusal is excused only when sealed, with the file itself intact, a reason beginning "stale
// notification", and a whole read of a file of the same name already recorded in this exchange.
bool ChaosRun::OlderRefused(const Sent& sent, const Record& read) {
  if (!m_settings.sealed || !sent.damage.empty() ||
      read.Get("refused").compare(0, 18, "stale notification") != 0) {
    return false;
  }
  bool newerRead = false;
  for (const std::string& name : m_readWhole) newerRead = newerRead || name == sent.name;
  if (!newerRead) return false;
  ++m_outcomes["older card text or notification refused (a newer one was read)"];
  return true;
}

void ChaosRun::JudgeRead(const Sent& sent, bool accepted, const std::string& wrote,
                         const std::string& read, const std::string& what, bool lenient,
                         bool flagged) {
  bool damaged = !sent.damage.empty();
  // A refusal, or a damaged read that the reader flagged and that differs from what was written,
  // counts as refused. It is a violation only when the file was intact.
  if (!accepted || (damaged && flagged && read != wrote)) {
    if (!damaged) Violation(what + ": an intact " + sent.name + " was refused");
    ++m_outcomes["refused (damaged file)"];
    return;
  }
  if (read == wrote) return;
  // Accepted but different: under a seal any damaged read is a violation, and an intact file must
  // read back exactly. Otherwise damage inside a value or a lenient reader makes it undetectable,
  // and a strict reader makes it a violation.
  if (damaged && m_settings.sealed) {
    Violation(what + ": took \"" + read + "\" from " + sent.name + " damaged (" + sent.damage +
              ") through its seal, written \"" + wrote + "\"");
  } else if (!damaged) {
    Violation(what + ": read \"" + read + "\" from an intact " + sent.name + ", written \"" + wrote + "\"");
  } else if (sent.withinValue) {
    Undetectable("a damaged character inside a value makes another valid value");
  } else if (lenient) {
    Undetectable("a damaged file reads as another valid one, as its format prescribes (unknown tags "
                 "ignored, numbers read as a decimal prefix, a lost line keeps its default): " + what);
  } else {
    Violation(what + ": took \"" + read + "\" from " + sent.name + " damaged (" + sent.damage +
              "), written \"" + wrote + "\"");
  }
}

void ChaosRun::Setup() {
  m_s.Section("Both cameras report their cards; the slave serves commands by itself");
  m_s.Call(kSlave, "Serve", {"1"});
  for (Side side : {kMaster, kSlave}) {
    for (int slot = 0; slot < 2; ++slot) {
      std::string file = side == kMaster ? "N_Q7Inf" : "Cmd_Q7Inf.cmp";
      Record reply = m_s.Call(side, "ReportCardInfo", {Str(slot), "0"});
      Record read;
      bool came = m_s.TakeReaction(side == kMaster ? kSlave : kMaster, file, "GetExtCardInfo", read);
      // After slot 0's report the reader's mask must be 1, and after slot 1's it must be 3, both
      // slots known.
      bool ok = reply.GetInt("code", -1) == 0 && came && read.GetInt("code", -1) == (slot == 0 ? 1 : 3);
      m_s.Verdict(ok, "card " + Str(slot) + " of the " + (side == kMaster ? "master" : "slave") +
                          " reaches the other camera", ok ? "" : "its card text did not arrive whole");
    }
  }
}

void ChaosRun::Exchange(long index) {
  m_violations.clear();
  m_ambiguity.clear();
  m_readWhole.clear();
  // The road is the exchange's first draw, taken before anything the exchange does.
  int road = static_cast<int>(m_random.Below(kRoadCount));
  ++m_roads[RoadName(road)];
  // Exchanges with an index below shown are written out. The exchange whose index equals shown
  // opens the section that covers the rest.
  bool shown = index < m_settings.shown;
  if (index == m_settings.shown) {
    // A long run stays readable, and its diagram small: the rest is figures.
    m_s.Section("Exchanges " + Str(index + 1) + " to " + Str(m_settings.exchanges) +
                ": shown only when they fail; the figures follow at the end");
  }
  m_s.SetQuiet(!shown);
  if (shown) m_s.Section("Exchange " + Str(index + 1) + ": " + RoadName(road));
  if (road == kMasterNotes || road == kSlaveNotes) {
    RunNotes(road == kMasterNotes ? kMaster : kSlave);
  } else {
    RunCommand(static_cast<Road>(road));
  }
  // Whatever came and no check expected is a fault of the run or the library.
  for (Side side : {kMaster, kSlave}) {
    // Any reaction still queued after the checks, taken with a timeout of 0, is a violation.
    for (const Record& r : m_s.LeftoverReactions(side, 0)) {
      Violation("unexpected " + r.Get("call") + " = " + r.Get("code") + " on the " +
                (side == kMaster ? "master" : "slave"));
    }
  }
  std::string title = "exchange " + Str(index + 1) + " (" + RoadName(road) + ")";
  if (!m_violations.empty()) {
    ++m_violationCount;
    std::string detail;
    for (const std::string& v : m_violations) detail += (detail.empty() ? "" : "\n") + v;
    if (m_firstViolations.size() < kViolationsShown) m_firstViolations.push_back(title + ": " + detail);
    m_s.Verdict(false, title, detail);
  } else if (!m_ambiguity.empty()) {
    // Not a pass: the protocol cannot say whose answer the master took.
    ++m_ambiguities[m_ambiguity];
    m_s.Undecided(title, m_ambiguity);
  } else if (shown) {
    m_s.Verdict(true, title, "");
  } else {
    // A quiet pass is only counted.
    m_s.CountPassed();
  }
}

void ChaosRun::Run() {
  Setup();
  for (long i = 0; i < m_settings.exchanges; ++i) {
    m_index = i;
    Exchange(i);
  }
  Finish();
}

// Joins the counts as "name n" in the map's key order, or gives "none" when empty: {drop: 2, flip:
// 1} gives "drop 2, flip 1".
static std::string Listed(const std::map<std::string, long>& counts) {
  std::string out;
  for (const auto& c : counts) out += (out.empty() ? "" : ", ") + c.first + " " + Str(c.second);
  return out.empty() ? "none" : out;
}

void ChaosRun::Finish() {
  // Quiet is turned off so that the final verdict and the summary are shown.
  m_s.SetQuiet(false);
  if (!m_staleType.empty()) {
    // The last stale answer lands with nothing of its type queued.
    m_violations.clear();
    // The answer held back in the last exchange is released with no command of its type pending,
    // so RespCmd must refuse it.
    m_s.Call(kSlave, "ReleaseHeld", {m_staleType + ".cmp"});
    Record resp;
    if (m_s.TakeReaction(kMaster, m_staleType + ".cmp", "RespCmd", resp) && resp.GetInt("code", -1) == 0) {
      Violation("RespCmd took a late " + m_staleType + ".cmp though nothing was queued");
    }
    // Remaining reactions are drained with a timeout of 200 and not judged.
    for (Side side : {kMaster, kSlave}) m_s.LeftoverReactions(side, 200);
    // Counts as one more failing exchange in the summary.
    if (!m_violations.empty()) ++m_violationCount;
    m_s.Verdict(m_violations.empty(), "the last held answer arrives with nothing queued",
                m_violations.empty() ? "" : m_violations[0]);
  }
  printf("\nchaos: seed %" PRIu64 ", %ld exchanges%s\n", m_settings.seed, m_settings.exchanges,
         m_settings.sealed ? ", sealed" : "");
  printf("  exchanges by road: %s\n", Listed(m_roads).c_str());
  printf("  faults by kind: %s\n", Listed(m_faults).c_str());
  printf("  outcomes: %s\n", Listed(m_outcomes).c_str());
  long undecided = 0;
  for (const auto& a : m_ambiguities) undecided += a.second;
  printf("  exchanges the protocol cannot judge: %ld\n", undecided);
  for (const auto& a : m_ambiguities) printf("    %ld: %s\n", a.second, TerminalSafe(a.first).c_str());
  printf("  invariant violations: %ld\n", m_violationCount);
  for (const std::string& v : m_firstViolations) printf("    %s\n", TerminalSafe(v, true).c_str());
  // The replay line repeats the seed, the exchange count and the seal, which together fix every
  // draw of the run.
  if (m_violationCount > 0) {
    printf("  replay: scripts/sim.sh chaos --seed %" PRIu64 " --exchanges %ld%s\n", m_settings.seed,
           m_settings.exchanges, m_settings.sealed ? " --seal" : "");
  }
  fflush(stdout);
}

// Runs once with the shared settings from ChaosConfig.
void RunChaos(Session& s) {
  ChaosRun run(s, ChaosConfig());
  run.Run();
}

}  // namespace camsim
