// The command roads of the chaos run: the master sends a command, the slave
// serves it and answers, the master waits with its own deadline, cancels
// when it passes and tries once more.

#include "chaos/chaos_run.h"
#include "host/recording.h"
#include "scenarios/scenario_steps.h"

namespace camsim {
namespace {

const char kDeadlineMs[] = "40";
const int kAttempts = 2;
const int kArrivalMs = Session::kAnswerTimeoutMs;

const std::vector<FaultKind> kFileFaults = {
    FaultKind::kDrop, FaultKind::kDuplicate, FaultKind::kDelay, FaultKind::kTruncate,
    FaultKind::kFlip, FaultKind::kInsert,    FaultKind::kRemove};

std::string Fields(const Record& r, const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + r.Get(name);
  return out;
}

bool IsCardType(const std::string& type) { return type == "Cmd_Q7Stat" || type == "Cmd_Q7Inf"; }

// What the master's host reads besides RespCmd, and the fields it shows.
struct Reader {
  std::string fn;
  std::vector<std::string> fields;
};

Reader ReaderOf(const std::string& type) {
  if (type == "Cmd_Seek") return {"GetSeekInfoResp", {"total", "current"}};
  if (type == "Cmd_ShotInf") return {"GetShotInfoResp", {"duration", "codec", "frameRate", "listNo"}};
  if (type == "Cmd_Q7Stat") return {"GetExtCardStat", {"status0", "status1"}};
  return {"", {}};
}

}  // namespace

// One answer the slave sent: its fate and what it wrote.
struct ChaosAnswer {
  ChaosRun::Sent sent;
  std::string wroteResp;    // "resp respSub"
  std::string wroteReader;  // the reader's fields as written
  std::string wroteSlots[2];  // a card text's slots as written
  bool resultForm = false;    // the slave could not read the command: no values to read
  bool stale = false;         // the answer of a cancelled command, come after the next one went out
};

struct ChaosCommand {
  std::string type;
  std::vector<std::pair<std::string, std::vector<std::string>>> prepare;  // master actions
  std::string action;
  std::vector<std::string> args;
  std::vector<std::string> slaveFields;  // what the slave reads of it
  std::string slaveWants;
};

void ChaosRun::RunCommand(Road road) {
  ChaosCommand c;
  c.action = "SendCommand";
  switch (road) {
    case kDelete: {
      const RightEyeClip& clip = kRightEyeClips[m_random.Below(static_cast<uint32_t>(kRightEyeClipCount))];
      c.type = "Cmd_Del";
      c.prepare = {{"DeleteClip", {clip.name, "1"}}};
      c.slaveFields = {"clip", "param"};
      c.slaveWants = Str(static_cast<long long>(clip.slaveSlot)) + ":" + clip.name + " 1";
      m_s.Call(kSlave, "NewOperation");
      break;
    }
    case kSalvage: {
      uint32_t first = m_random.Below(static_cast<uint32_t>(kRightEyeClipCount));
      uint32_t count = 1 + m_random.Below(2);
      uint32_t value = 1 + m_random.Below(9);
      std::vector<std::string> args{Str(value), "2"};
      std::string listed;
      for (uint32_t i = 0; i < count; ++i) {
        const RightEyeClip& clip = kRightEyeClips[(first + i) % kRightEyeClipCount];
        args.push_back(clip.name);
        listed += (i ? " " : "") + Str(static_cast<long long>(clip.slaveSlot)) + ":" + clip.name;
      }
      c.type = "Cmd_Svg";
      c.prepare = {{"SalvageClips", args}};
      c.slaveFields = {"clips", "value", "param"};
      c.slaveWants = listed + " " + Str(value) + " 2";
      m_s.Call(kSlave, "NewOperation");
      break;
    }
    case kFormat:
      c.type = "Cmd_Fmt";
      c.args = {"[PARAM] 1"};
      break;
    case kSeek: {
      uint32_t first = 1 + m_random.Below(9), second = m_random.Below(100000);
      c.type = "Cmd_Seek";
      c.prepare = {{"WriteSeek", {Str(first), Str(second)}}};
      c.slaveFields = {"first", "second"};
      c.slaveWants = Str(first) + " " + Str(second);
      break;
    }
    case kShotInfo: {
      uint32_t number = 1 + m_random.Below(99);
      c.type = "Cmd_ShotInf";
      c.action = "RequestShotInfo";
      c.args = {Str(number)};
      c.slaveFields = {"shot"};
      c.slaveWants = Str(number);
      break;
    }
    case kPlayList: {
      std::string names;
      for (size_t shot = 0; shot < k3DShotCount; ++shot) names += (shot ? ", " : "") + SlaveShotName(shot);
      c.type = "Cmd_PL";
      c.prepare = {{"PublishPlayList", {}}};
      c.slaveFields = {"count", "shots"};
      c.slaveWants = Str(static_cast<long long>(k3DShotCount)) + " " + names;
      break;
    }
    case kClipCheck: {
      uint32_t shot = m_random.Below(static_cast<uint32_t>(k3DShotCount));
      c.type = "Cmd_ChkClip";
      c.prepare = {{"PublishClip", {Str(shot)}}};
      c.slaveFields = {"matched"};
      c.slaveWants = Str(shot);
      break;
    }
    default:
      c.type = "Cmd_Q7Stat";
      break;
  }
  if (c.action == "SendCommand") c.args.insert(c.args.begin(), c.type);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (CommandAttemptOf(c, attempt)) return;
    ++m_outcomes[attempt < kAttempts ? "no answer: cancelled, tried again" : "no answer: cancelled, moved on"];
  }
}

// The slave's serving of one arrived copy of the command: judged, and its
// answer noted.
void ChaosRun::TakeServe(const ChaosCommand& c, const Sent& command, std::vector<ChaosAnswer>& answers) {
  Record serve;
  if (!m_s.TakeReaction(kSlave, c.type, "RequestCmd", serve, kArrivalMs)) {
    Violation("the slave's host never took in " + c.type);
    return;
  }
  if (serve.GetInt("code", -1) != 0) {
    if (command.damage.empty()) Violation("RequestCmd refused an intact " + c.type);
    ++m_outcomes["refused (damaged file)"];
    return;
  }
  if (serve.GetInt("carriedOut", 0) > 1) {
    Violation("the slave carried out " + c.type + " " + serve.Get("carriedOut") + " times");
  }
  if (!c.slaveFields.empty()) {
    bool read = !serve.Has("read") || serve.GetInt("read", -1) == 0;
    JudgeRead(command, read, c.slaveWants, Fields(serve, c.slaveFields), "the slave's read of " + c.type,
              c.type != "Cmd_PL", serve.Has("invalidLines"));
  }
  if (!serve.Has("carried")) return;  // the answer could not be written
  ChaosAnswer answer;
  answer.sent = Fate(serve, c.type + ".cmp", FaultKind::kNone);
  answer.wroteResp = Fields(serve, {"resp", "respSub"});
  answer.resultForm = serve.Has("read") && serve.GetInt("read", -1) != 0;
  Reader reader = ReaderOf(c.type);
  if (c.type == "Cmd_Q7Stat") {
    int slot = static_cast<int>(serve.GetInt("slot", 0));
    m_slaveFree[slot] = static_cast<int32_t>(serve.GetInt("free", -1));
    SlotsOf(false, false, answer.wroteSlots);
    answer.wroteReader = answer.wroteSlots[0] + " " + answer.wroteSlots[1];
  } else if (!reader.fn.empty()) {
    answer.wroteReader = Fields(serve, c.type == "Cmd_Seek" ? std::vector<std::string>{"total", "current"}
                                                          : reader.fields);
  }
  answers.push_back(answer);
}

// The master's reactions to every copy of the answers that arrived.
void ChaosRun::TakeAnswers(const std::string& type, const std::vector<ChaosAnswer>& answers,
                           bool awaited, std::vector<std::string>& accepted) {
  Reader reader = ReaderOf(type);
  for (const ChaosAnswer& answer : answers) {
    for (int copy = 0; copy < answer.sent.copies; ++copy) {
      if (awaited || !IsCardType(type)) {
        Record resp;
        if (!m_s.TakeReaction(kMaster, type + ".cmp", "RespCmd", resp, kArrivalMs)) {
          Violation("the master's host never took in " + type + ".cmp");
          continue;
        }
        bool ok = resp.GetInt("code", -1) == 0;
        if (answer.stale && m_settings.sealed) {
          // Sealed, the late answer carries its own command's sequence.
          if (ok) Violation("RespCmd took the sealed late answer of a cancelled " + type);
          ++m_outcomes["late answer refused (another command's sequence)"];
        } else if (!awaited) {
          if (ok) Violation("RespCmd took a late " + type + ".cmp though nothing was queued");
          ++m_outcomes["late answer refused"];
        } else if (!ok && OlderRefused(answer.sent, resp)) {
        } else if (ok || answer.sent.damage.empty()) {
          std::string read = Fields(resp, {"resp", "respSub"});
          bool failureAsSuccess = ok && !answer.sent.damage.empty() &&
                                  answer.wroteResp.compare(0, 3, "-1 ") == 0 && read.compare(0, 2, "0 ") == 0;
          if (failureAsSuccess && !answer.sent.withinValue) {
            // The master would believe a command done that failed.
            Violation("RespCmd took the failure answer " + answer.sent.name + " damaged (" +
                      answer.sent.damage + ") for success");
          }
          // Which value went wrong, for the figures: the result or only the sub-result.
          bool sameResult = read.substr(0, read.find(' ')) == answer.wroteResp.substr(0, answer.wroteResp.find(' '));
          JudgeRead(answer.sent, ok, answer.wroteResp, read, sameResult ? "RespCmd (sub-result)" : "RespCmd (result)",
                    true, resp.Has("invalidLines"));
          if (ok) accepted.push_back(read);
        } else {
          ++m_outcomes["refused (damaged file)"];
        }
      }
      if (reader.fn.empty()) continue;
      Record read;
      if (!m_s.TakeReaction(kMaster, type + ".cmp", reader.fn, read, kArrivalMs)) {
        Violation("the master's host never read " + type + ".cmp");
        continue;
      }
      if (answer.stale && m_settings.sealed) {
        if (read.GetInt("code", -1) == 0) Violation(reader.fn + " took the sealed late answer of a cancelled " + type);
      } else if (answer.resultForm) {
        if (read.GetInt("code", -1) == 0) Violation(reader.fn + " took values from an answer that holds none");
      } else if (type == "Cmd_Q7Stat") {
        long mask = read.GetInt("code", -1);
        if (mask == 3) ReadWhole(answer.sent);
        if (mask != -1 || !OlderRefused(answer.sent, read)) {
          JudgeCards(answer.sent, mask, answer.wroteSlots, read, reader.fields, reader.fn);
        }
      } else {
        JudgeRead(answer.sent, read.GetInt("code", -1) == 0, answer.wroteReader,
                  Fields(read, reader.fields), reader.fn, true, read.Has("invalidLines"));
      }
    }
  }
}

bool ChaosRun::CommandAttemptOf(const ChaosCommand& c, int attempt) {
  for (const auto& step : c.prepare) m_s.Call(kMaster, step.first, step.second);
  bool stale = attempt == 1 && m_staleType == c.type;
  // A stale answer waits for the next command of its type: that command is
  // held back until the stale answer has landed.
  FaultKind commandFault = stale ? FaultKind::kDelay : Draw(kFileFaults);
  FaultKind answerFault = Draw(kFileFaults);
  if (answerFault == FaultKind::kDelay && !m_staleType.empty()) answerFault = FaultKind::kDrop;
  Arm(kMaster, c.type, commandFault);
  Arm(kSlave, c.type + ".cmp", answerFault);
  Record sendReply = m_s.Call(kMaster, c.action, c.args);
  if (sendReply.GetInt("code", -1) != 0) {
    Violation(sendReply.Get("call") + " gave " + sendReply.Get("code"));
    m_s.Call(kSlave, "ClearFaults");
    m_s.Call(kMaster, "ClearFaults");
    return true;
  }
  Sent command = Fate(sendReply, c.type, commandFault);
  std::vector<std::string> accepted;
  if (stale) {
    std::vector<ChaosAnswer> staleAnswers(1);
    staleAnswers[0].sent.name = c.type + ".cmp";
    staleAnswers[0].sent.copies = static_cast<int>(m_s.Call(kSlave, "ReleaseHeld", {c.type + ".cmp"}).GetInt("code", 0));
    staleAnswers[0].wroteResp = m_staleResp;
    staleAnswers[0].wroteReader = m_staleWrote;
    staleAnswers[0].resultForm = m_staleResultForm;
    staleAnswers[0].stale = true;
    m_staleType.clear();
    size_t before = accepted.size();
    TakeAnswers(c.type, staleAnswers, true, accepted);
    if (accepted.size() > before && m_settings.sealed) {
      Violation("the sealed late answer of a cancelled " + c.type + " was taken for the next " + c.type);
    } else if (accepted.size() > before) {
      Ambiguous("the late answer of a cancelled " + c.type + " was taken for the next " + c.type +
                " (answers match commands by type alone)");
    }
    command.copies = static_cast<int>(m_s.Call(kMaster, "ReleaseHeld", {c.type}).GetInt("code", 0));
    command.outcome = "sent";
  }
  std::vector<ChaosAnswer> answers;
  for (int copy = 0; copy < command.copies; ++copy) TakeServe(c, command, answers);
  // The answer fault meets the first answer only.
  if (!answers.empty()) answers[0].sent.fault = answerFault;
  bool answerHeld = !answers.empty() && answers[0].sent.outcome == "held";
  TakeAnswers(c.type, answers, true, accepted);

  Record wait = m_s.Call(kMaster, "WaitWithin", {c.type, kDeadlineMs});
  // The cancel took effect only when it found the entry: a wait that ended
  // just as the deadline passed has already taken its answer.
  bool cancelled = wait.Get("cancelled") == "yes" && wait.GetInt("deleted", -1) == 0;
  int code = static_cast<int>(wait.GetInt("code", -1));
  std::string got = Fields(wait, {"resp", "respSub"});
  if (wait.Get("endedInBound") != "yes") Violation("the library's wait did not end after the cancel");
  if (wait.Get("stillQueued") == "yes") Violation(c.type + " stayed queued after the wait");
  if (code == 0 && cancelled) Violation("a cancelled wait for " + c.type + " gave 0");
  if (code == 0 && !cancelled) {
    bool known = false;
    for (const std::string& a : accepted) known = known || a == got;
    if (!known) Violation("the wait gave " + got + " though no such answer of " + c.type + " arrived");
  }
  if (code != 0 && !cancelled) Violation("the wait for " + c.type + " failed by itself: " + wait.Get("code"));
  // A busy machine may keep the waiting thread from running before the
  // host's deadline: the answer then comes too late for the host, which is
  // an outcome, not a fault. Whether to try again is decided from what
  // arrived, so that the run's draws never depend on timing.
  if (code == 0 && !cancelled) ++m_outcomes["answered"];
  if (cancelled && !accepted.empty()) ++m_outcomes["answered, but after the host's deadline"];
  bool answered = !accepted.empty();

  // What comes late: the held command, then any answer held back.
  if (command.outcome == "held") {
    command.copies = static_cast<int>(m_s.Call(kMaster, "ReleaseHeld", {c.type}).GetInt("code", 0));
    std::vector<ChaosAnswer> late;
    for (int copy = 0; copy < command.copies; ++copy) TakeServe(c, command, late);
    if (!late.empty()) late[0].sent.fault = answerFault;
    for (const ChaosAnswer& a : late) answerHeld = answerHeld || a.sent.outcome == "held";
    TakeAnswers(c.type, late, false, accepted);
    if (answerHeld) answers = late;
  }
  if (answerHeld) {
    const ChaosAnswer& held = answers.empty() ? ChaosAnswer() : answers[0];
    if (c.type != "Cmd_Q7Stat" && m_random.Chance(50)) {
      m_staleType = c.type;
      m_staleResp = held.wroteResp;
      m_staleWrote = held.wroteReader;
      m_staleResultForm = held.resultForm;
    } else {
      std::vector<ChaosAnswer> late(1, held);
      late[0].sent.copies = static_cast<int>(m_s.Call(kSlave, "ReleaseHeld", {c.type + ".cmp"}).GetInt("code", 0));
      late[0].sent.damage.clear();
      TakeAnswers(c.type, late, false, accepted);
    }
  }
  m_s.Call(kMaster, "ClearFaults");
  m_s.Call(kSlave, "ClearFaults");
  return answered;
}

}  // namespace camsim
