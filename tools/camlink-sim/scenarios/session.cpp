/*
 * Drives one scenario against a master and a slave camera over their control descriptors. Each
 * request gets a rising id, and PumpUntil polls both cameras and feeds every report to Take until
 * a condition holds. Take sorts the reports into replies and start times keyed by id, per-side
 * reaction queues, per-file crossings and pending transcript entries, and it caps how much it
 * holds. Each step first flushes the pending entries whose times are not later than the step's, so
 * the transcript stays in time order. Do, Finish, Arrived and Crossed each claim one held item and
 * record it as a checked step.
 */
#include "scenarios/session.h"

#include <poll.h>
#include <stdlib.h>

#include <algorithm>

#include "cameras/interrupt.h"
#include "transcript/report_entry.h"

namespace camsim {
namespace {

// How long one outgoing request may take to send before that camera counts as unreachable.
const int kSendTimeoutMs = 5000;
// What the session holds of a camera's reports before a step takes them: a
// scenario needs far less; a camera (on another machine, perhaps) that
// sends more is stopped rather than let fill the memory.
const size_t kMaxHeldRecords = 20000;
// 64u << 20 is 67,108,864 bytes, that is 64 MiB.
const size_t kMaxHeldBytes = 64u << 20;

// Estimates a held report's size as its kind plus every field name and value; it counts no
// per-record overhead.
size_t RecordBytes(const Record& record) {
  size_t bytes = record.Kind().size();
  for (const auto& field : record.Fields()) bytes += field.first.size() + field.second.size();
  return bytes;
}

// A number of nanoseconds a camera reported, when it is one.
bool ReportedNs(const std::string& text, int64_t& ns) {
  // Refuses values outside plus or minus kMaxWireNs, so a time out of that range is never taken as
  // a number.
  return ParseWireNumber(text, -kMaxWireNs, kMaxWireNs, ns);
}

bool IsDuration(const std::string& field) { return field == "waited" || field == "exchange"; }

// The fields ResultText leaves out; the code is already the first word of its text.
bool IsHidden(const std::string& field) {
  return field == "call" || field == "code" || field == "id" || field == "at" || field == "fn" ||
         field == "file";
}

// "0  same=no count=3": the result code and the record's other fields.
std::string ResultText(const Record& got) {
  std::string text = got.Has("code") ? got.Get("code") : "(none)";
  for (const auto& field : got.Fields()) {
    if (IsHidden(field.first)) continue;
    int64_t ns = 0;
    // A duration that parses as nanoseconds is shown formatted; one that does not parse is shown
    // as it was sent.
    std::string value = IsDuration(field.first) && ReportedNs(field.second, ns) ? FormatDuration(ns) : field.second;
    // An empty value, or one with a space, is quoted so each field stays readable: text=hello
    // world becomes text="hello world".
    if (value.find(' ') != std::string::npos || value.empty()) value.insert(0, 1, '"').push_back('"');
    text += "  " + field.first + "=" + value;
  }
  return text;
}

}  // namespace

Session::Session(Transcript& transcript, CameraProcess& master, CameraProcess& slave)
    : m_transcript(transcript), m_master(master), m_slave(slave) {}

void Session::Section(const std::string& title) {
  // A section heading comes after everything reported so far, so every pending entry goes out
  // first.
  FlushBefore(INT64_MAX);
  Entry e{Entry::kSection};
  e.atNs = NowNs();
  e.title = title;
  m_transcript.Add(e);
}

int Session::Send(Side side, const std::string& action, const std::vector<std::string>& args) {
  // Ids start at 1 and only rise, so Take can tell a report answers this session's call when its
  // id lies in 1..m_nextId-1.
  int id = m_nextId++;
  Message request{"call", std::to_string(id), action};
  request.insert(request.end(), args.begin(), args.end());
  // A camera that cannot take a request within kSendTimeoutMs ends the whole scenario, not just
  // one step.
  WireResult r = SendMessage(Camera(side).controlFd, request, kSendTimeoutMs);
  if (r != WireResult::kOk) {
    throw SessionAbort(std::string("the ") + Name(side) + " camera cannot be reached: " + WireResultText(r));
  }
  return id;
}

template <typename Done>
bool Session::PumpUntil(Done done, int timeoutMs) {
  // The milliseconds are widened to 64 bits before the multiply: 75000 ms gives 75,000,000,000 ns,
  // which is beyond 32 bits.
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  while (!done()) {
    if (Interrupted()) throw SessionAbort("interrupted");
    // Whole milliseconds left, rounded down, so less than 1 ms left counts as expired.
    int64_t left = (deadline - NowNs()) / 1000000;
    if (left <= 0) return false;
    pollfd fds[2] = {{m_master.controlFd, POLLIN, 0}, {m_slave.controlFd, POLLIN, 0}};
    // Each wait lasts at most one second, so an interrupt is noticed soon even when the deadline
    // is long.
    int n = poll(fds, 2, static_cast<int>(std::min<int64_t>(left, 1000)));
    // A poll timeout or error loops back to check done, the interrupt and the deadline again.
    if (n <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event, hang-up and error included, leads to a read; a failed read or an unparsable
      // message aborts the session and names that camera.
      if (fds[i].revents == 0) continue;
      Side side = i == 0 ? Side::kMaster : Side::kSlave;
      Message message;
      WireResult r = ReceiveMessage(fds[i].fd, message, 0, kAnswerTimeoutMs);
      Record record;
      if (r != WireResult::kOk || !Record::FromMessage(message, record)) {
        throw SessionAbort(std::string("the ") + Name(side) + " camera went away (" +
                           (r == WireResult::kOk ? "garbled report" : WireResultText(r)) + ")");
      }
      Take(side, record);
    }
  }
  return true;
}

void Session::Take(Side side, const Record& incoming) {
  // A copy, because out-of-range times are rewritten before the report is stored.
  Record record = incoming;
  // Times from a camera are used in sums and orderings: one beyond the bound
  // is replaced by our own time, and the transcript says so.
  int64_t at = 0;
  // An at outside the bound is kept as badTime, and at becomes the local time; a report with no at
  // is left without one.
  if (record.Has("at") && !ReportedNs(record.Get("at"), at)) {
    record.Set("badTime", record.Get("at")).Set("at", NowNs());
  }
  // A took that is not a valid nanosecond count becomes -1; here at only serves as scratch.
  if (record.Has("took") && !ReportedNs(record.Get("took"), at)) record.Set("took", -1);
  const std::string& kind = record.Kind();
  int64_t id = 0;
  // A reply or start report counts only when its id is one this session has sent; one with any
  // other id, or none, is dropped below.
  bool askedFor = ParseWireNumber(record.Get("id"), 1, m_nextId - 1, id);
  if (kind == "reply") {
    // Only the reply to a call this session made and has not had answered.
    if (askedFor) m_replies[static_cast<int>(id)] = record;
    return;
  }
  if (kind == "started") {
    // The camera's own start time, or ours when it gave none, later stamps the kWaitBegun entry.
    if (askedFor) m_started[static_cast<int>(id)] = record.GetInt("at", NowNs());
    return;
  }
  // Held until a step takes it: bounded.
  m_heldRecords += 1;
  m_heldBytes += RecordBytes(record);
  if (m_heldRecords > kMaxHeldRecords || m_heldBytes > kMaxHeldBytes) {
    RecountHeld();
    // The recount does not include the incoming report, so the report is added on top: it must
    // still fit within both bounds, or the session stops.
    if (m_heldRecords + 1 > kMaxHeldRecords || m_heldBytes + RecordBytes(record) > kMaxHeldBytes) {
      throw SessionAbort(std::string("the ") + Name(side) + " camera reported more than the scenario takes (" +
                         std::to_string(m_heldRecords) + " reports, " + std::to_string(m_heldBytes) +
                         " bytes held): the scenario stops here");
    }
  }
  int index = side == Side::kMaster ? 0 : 1;
  if (kind == "reaction") {
    // The library's complaints about a file come just before the reaction
    // to it: they belong to that reaction.
    Record reaction = record;
    // For example, two Invalid log lines followed by a reaction give that reaction invalidLines=2,
    // and the count starts over for the next file.
    if (m_invalidLines[index] > 0) reaction.Set("invalidLines", m_invalidLines[index]);
    if (!m_refusal[index].empty()) reaction.Set("refused", m_refusal[index]);
    m_invalidLines[index] = 0;
    m_refusal[index].clear();
    m_reactions[index].push_back(reaction);
    return;
  }
  // Log lines are still stored as entries below; counting them here only tags the next reaction.
  if (kind == "log" && record.Get("text").find("Invalid") != std::string::npos) ++m_invalidLines[index];
  // A sealed camera's refusal of a whole file, with its cause.
  size_t refused = kind == "log" ? record.Get("text").find(" refused: ") : std::string::npos;
  // 10 is the length of " refused: ", so the cause is the text after it; a later refusal replaces
  // an earlier one not yet claimed.
  if (refused != std::string::npos) m_refusal[index] = record.Get("text").substr(refused + 10);
  bool fileOrLog = kind == "transfer" || kind == "dropped" || kind == "corrupted" || kind == "held" ||
                   kind == "log";
  // Quiet mode drops these before they are held, so neither the transcript nor Crossed sees them;
  // reports of any other kind still go through.
  if (m_quiet && fileOrLog) return;
  Entry e = EntryOfReport(Name(side), record);
  // A transfer is kept twice: once per file for Crossed to check, and once in pending for the
  // time-ordered transcript.
  if (e.kind == Entry::kTransfer) m_crossings[e.title].push_back(e);
  m_pending.push_back(e);
}

void Session::RecountHeld() {
  // The pending entries, the per-file crossings and both reaction queues make up everything held;
  // each entry counts its text sizes plus 64 as an estimate of its other fields.
  m_heldRecords = m_pending.size();
  m_heldBytes = 0;
  auto entryBytes = [](const Entry& e) { return e.title.size() + e.detail.size() + e.result.size() + 64; };
  for (const Entry& e : m_pending) m_heldBytes += entryBytes(e);
  for (const auto& file : m_crossings) {
    m_heldRecords += file.second.size();
    for (const Entry& e : file.second) m_heldBytes += entryBytes(e);
  }
  for (const std::deque<Record>& reactions : m_reactions) {
    m_heldRecords += reactions.size();
    for (const Record& r : reactions) m_heldBytes += RecordBytes(r);
  }
}

void Session::FlushBefore(int64_t atNs) {
  // A stable sort keeps reports with equal times in the order they arrived.
  std::stable_sort(m_pending.begin(), m_pending.end(),
                   [](const Entry& a, const Entry& b) { return a.atNs < b.atNs; });
  size_t n = 0;
  while (n < m_pending.size() && m_pending[n].atNs <= atNs) m_transcript.Add(m_pending[n++]);
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(n));
  // Brings the hold counters back in line with what is left.
  RecountHeld();
}

void Session::Step(Side side, const Record& got, const Want& want, bool reaction, int64_t atNs) {
  // A reply names the host action in call, and a reaction names the library function in fn.
  AddStep(side, got.Has("call") ? got.Get("call") : got.Get("fn"), ResultText(got),
          want.Mismatches(got), reaction, atNs);
}

void Session::AddStep(Side side, const std::string& title, const std::string& result,
                      const std::string& mismatches, bool reaction, int64_t atNs) {
  // Flushing first puts the events reported before the step ahead of it.
  FlushBefore(atNs);
  Entry e{Entry::kStep};
  e.atNs = atNs;
  e.camera = Name(side);
  e.title = title;
  e.result = result;
  e.detail = mismatches;
  // A step passes exactly when Want found no mismatches.
  e.pass = mismatches.empty();
  e.reaction = reaction;
  m_transcript.Add(e);
}

Record Session::Ask(Side side, const std::string& action, const std::vector<std::string>& args,
                     int timeoutMs) {
  int id = Send(side, action, args);
  if (!PumpUntil([&] { return m_replies.count(id) != 0; }, timeoutMs)) {
    throw SessionAbort(std::string("the ") + Name(side) + " camera did not answer " + action);
  }
  // Taking the reply out of the map means the same id cannot be claimed twice.
  Record got = m_replies[id];
  m_replies.erase(id);
  return got;
}

Record Session::Do(Side side, const Want& want, const std::string& action,
                   const std::vector<std::string>& args) {
  // The step carries the time the action was asked, so reports the action causes come after it in
  // the transcript.
  int64_t asked = NowNs();
  Record got = Ask(side, action, args, kAnswerTimeoutMs);
  Step(side, got, want, false, asked);
  FlushBefore(INT64_MAX);
  return got;
}

int Session::Begin(Side side, const std::string& action, const std::vector<std::string>& args) {
  int id = Send(side, action, args);
  // Waits only for the camera's started report; Finish claims the reply later, using this id as
  // its handle.
  if (!PumpUntil([&] { return m_started.count(id) != 0; }, kAnswerTimeoutMs)) {
    throw SessionAbort(std::string("the ") + Name(side) + " camera did not start " + action);
  }
  Entry e{Entry::kWaitBegun};
  e.atNs = m_started[id];
  m_started.erase(id);
  e.camera = Name(side);
  // Only the first argument is shown: an action with args {"3000", "x"} shows as action(3000).
  e.title = action + (args.empty() ? "" : "(" + args[0] + ")");
  FlushBefore(e.atNs);
  m_transcript.Add(e);
  m_open[id] = Open{side, action};
  return id;
}

Record Session::Finish(int handle, const Want& want, int timeoutMs) {
  auto open = m_open.find(handle);
  // A handle not in m_open, whether never begun or already finished, aborts the session.
  if (open == m_open.end()) throw SessionAbort("finishing a wait that was never begun");
  Side side = open->second.side;
  if (!PumpUntil([&] { return m_replies.count(handle) != 0; }, timeoutMs)) {
    throw SessionAbort(std::string("the ") + Name(side) + " camera's " + open->second.action +
                       " did not end in time");
  }
  m_open.erase(open);
  Record got = m_replies[handle];
  m_replies.erase(handle);
  // Stamped at finish time, so it lands after the wait's begin entry.
  Step(side, got, want, false, NowNs());
  FlushBefore(INT64_MAX);
  return got;
}

Record Session::Arrived(Side side, const std::string& file, const std::string& function,
                        const Want& want) {
  std::deque<Record>& reactions = m_reactions[side == Side::kMaster ? 0 : 1];
  auto find = [&] {
    return std::find_if(reactions.begin(), reactions.end(), [&](const Record& r) {
      return r.Get("file") == file && r.Get("fn") == function;
    });
  };
  // Takes the earliest queued reaction that matches both the file and the function; the others
  // stay for later claims.
  if (!PumpUntil([&] { return find() != reactions.end(); }, kAnswerTimeoutMs)) {
    // A reaction that never comes fails a step but lets the scenario go on; the caller gets an
    // empty reaction record.
    AddStep(side, function + "(" + file + ")", "(not called)",
            "expected " + file + " to arrive and the host to call " + function + " within " +
                std::to_string(kAnswerTimeoutMs / 1000) + " s",
            true, NowNs());
    return Record("reaction");
  }
  auto it = find();
  Record got = *it;
  reactions.erase(it);
  // Stamped with the camera's time of the reaction, so it sorts among the reported events around
  // it.
  Step(side, got, want, true, got.GetInt("at", NowNs()));
  return got;
}

// Shows a file's text on one line, its line ends as \n.
static std::string OneLine(const std::string& text) {
  std::string out;
  // Only line ends are escaped; quotes and other characters pass through unchanged.
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "\"" + out + "\"";
}

// With the seal on (--seal) every file crosses with its first line sealed:
// the content less the sequence and the check, or "" when it has none.
static std::string Unsealed(const std::string& text) {
  // Only the first line is checked: "[CMD] PLAY 7 0x1a\nrest" gives "[CMD] PLAY\nrest", dropping
  // the sequence word and the 0x check word.
  size_t end = text.find('\n');
  std::string first = text.substr(0, end);
  size_t check = first.rfind(' ');
  // When check is 0, check - 1 would wrap around, so that case skips the second search.
  size_t sequence = check == std::string::npos || check == 0 ? std::string::npos : first.rfind(' ', check - 1);
  // sequence < 6 refuses a line whose sequence word begins inside the "[CMD] " prefix, so "[CMD] 7
  // 0x1a" gives "".
  if (first.compare(0, 6, "[CMD] ") != 0 || sequence == std::string::npos || sequence < 6 ||
      first.compare(check + 1, 2, "0x") != 0) {
    return std::string();
  }
  return first.substr(0, sequence) + (end == std::string::npos ? std::string() : text.substr(end));
}

void Session::Crossed(const std::string& file, const std::string& expected) {
  std::deque<Entry>& crossings = m_crossings[file];
  // What happened is read from the queue itself, so a timeout falls through to the failed step
  // below.
  PumpUntil([&] { return !crossings.empty(); }, kAnswerTimeoutMs);
  if (crossings.empty()) {
    AddStep(Side::kMaster, file + " crosses the link", "(never crossed)",
            "expected " + OneLine(expected), false, NowNs());
    return;
  }
  Entry crossing = crossings.front();
  crossings.pop_front();
  // The receiver is the transfer's peer, its to field; any peer other than master is taken as the
  // slave.
  Side receiver = crossing.peer == "master" ? Side::kMaster : Side::kSlave;
  // LK_SEAL set in the environment, to any value, means files cross with their first line sealed.
  bool sealed = getenv("LK_SEAL") != nullptr;
  std::string content = sealed ? Unsealed(crossing.detail) : crossing.detail;
  // On a mismatch the raw crossed text is shown, seal included, even though the comparison used
  // the unsealed form.
  AddStep(receiver, "content of the arrived " + file, std::to_string(crossing.detail.size()) + " bytes",
          content == expected ? ""
                                      : "expected " + OneLine(expected) + "\ngot      " + OneLine(crossing.detail),
          false, crossing.atNs);
}

void Session::ExpectNoMoreArrivals() {
  // Give files still on their way a moment to land and be reacted to.
  PumpUntil([] { return false; }, 200);
  for (int i = 0; i < 2; ++i) {
    Side side = i == 0 ? Side::kMaster : Side::kSlave;
    for (const Record& r : m_reactions[i]) {
      // Each leftover reaction becomes one failed step, titled by its call.
      AddStep(side, r.Get("call"), ResultText(r), "unexpected: an arrival this scenario does not expect",
              true, r.GetInt("at", NowNs()));
    }
    m_reactions[i].clear();
  }
  FlushBefore(INT64_MAX);
}

Record Session::Call(Side side, const std::string& action, const std::vector<std::string>& args) {
  int64_t asked = NowNs();
  // kLinkTimeoutMs leaves room for actions that wait out the library's 60-second link time-out.
  Record got = Ask(side, action, args, kLinkTimeoutMs);
  if (!m_quiet) {
    FlushBefore(asked);
    Entry e{Entry::kNote};
    e.atNs = asked;
    e.camera = Name(side);
    // A reply with call X and code 0 shows as "master: X = 0" followed by its other fields.
    e.title = std::string(Name(side)) + ": " + ResultText(got).insert(0, got.Get("call") + " = ");
    m_transcript.Add(e);
  }
  return got;
}

bool Session::TakeReaction(Side side, const std::string& file, const std::string& function,
                           Record& got, int timeoutMs) {
  std::deque<Record>& reactions = m_reactions[side == Side::kMaster ? 0 : 1];
  auto find = [&] {
    return std::find_if(reactions.begin(), reactions.end(), [&](const Record& r) {
      return r.Get("file") == file && r.Get("fn") == function;
    });
  };
  // Unlike Arrived, a missing reaction is reported to the caller and records no step.
  if (!PumpUntil([&] { return find() != reactions.end(); }, timeoutMs)) return false;
  auto it = find();
  got = *it;
  reactions.erase(it);
  if (!m_quiet) {
    // The note carries the reaction's own time when the camera sent one.
    FlushBefore(got.GetInt("at", NowNs()));
    Entry e{Entry::kNote};
    e.atNs = got.GetInt("at", NowNs());
    e.camera = Name(side);
    e.title = std::string(Name(side)) + " <- " + got.Get("call") + " = " + ResultText(got);
    m_transcript.Add(e);
  }
  return true;
}

std::vector<Record> Session::LeftoverReactions(Side side, int settleMs) {
  PumpUntil([] { return false; }, settleMs);
  std::deque<Record>& reactions = m_reactions[side == Side::kMaster ? 0 : 1];
  std::vector<Record> left(reactions.begin(), reactions.end());
  reactions.clear();
  return left;
}

void Session::Verdict(bool pass, const std::string& title, const std::string& detail) {
  // The caller's verdict is filed under the master camera, with held or violated as its result.
  AddStep(Side::kMaster, title, pass ? "held" : "violated", detail, false, NowNs());
}

void Session::Undecided(const std::string& title, const std::string& cause) {
  FlushBefore(INT64_MAX);
  Entry e{Entry::kNote};
  e.atNs = NowNs();
  e.camera = "sim";
  e.title = title + ": undecidable, " + cause;
  // The skip is counted even in quiet mode; only the note is left out.
  if (!m_quiet) m_transcript.Add(e);
  m_transcript.CountSkipped();
}

}  // namespace camsim
