/*
 * Carries exchange files between a local directory and a peer over one stream descriptor, with
 * faults that can be injected. Carry reads a named file and applies the first queued drop or
 * corrupt rule for that name. It then sends a four-field "file" frame, or, for a dropped
 * completion file, a "lost" frame. ReceiveLoop reads frames until m_stop is set or the stream
 * ends, refuses any of the wrong shape or name, writes arrived files into the same directory and
 * hands each arrival to the callback. Rules are guarded by m_rulesMutex and sends by m_sendMutex,
 * and every failure, drop, corruption and transfer is reported through the Reporter.
 */
#include "link_transport.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace camsim {
namespace {

// The time one whole frame may take to go out before Send reports failure.
const int kSendTimeoutMs = 5000;
const int kFrameTimeoutMs = 5000;
// How long each poll in ReceiveLoop waits for a frame to begin, so m_stop is looked at least this
// often.
const int kIdlePollMs = 100;
const size_t kMaxNameLength = 64;
// The cap on pending rules. DropNext and CorruptNext return false once it is reached.
const size_t kMaxRules = 64;

}  // namespace

// Needs at least one character before ".cmp": "a.cmp" (5 bytes) compares from offset 1 and
// matches, while ".cmp" alone fails the size test.
bool IsCompletionFile(const std::string& name) {
  static const std::string kTail = ".cmp";
  return name.size() > kTail.size() && name.compare(name.size() - kTail.size(), kTail.size(), kTail) == 0;
}

// False only when the file cannot be opened; otherwise `content` is replaced by the bytes streamed
// from it.
bool ReadWholeFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  content = out.str();
  return true;
}

LinkTransport::LinkTransport(int fd, std::string dir, std::string self, std::string peer,
                             Reporter& reporter)
    : m_fd(fd), m_dir(std::move(dir)), m_self(std::move(self)), m_peer(std::move(peer)),
      m_reporter(reporter) {}

// A name of 1 to 64 bytes that is neither "." nor ".." and holds no slash, NUL or newline stays
// inside m_dir when joined as m_dir + "/" + name.
bool LinkTransport::IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\0' || c == '\n') return false;
  }
  return true;
}

bool LinkTransport::IsExchangeFile(const std::string& name) const {
  // With m_names empty, every safe name counts; otherwise only the listed names do.
  return IsSafeName(name) && (m_names.empty() || m_names.count(name) != 0);
}

// Queues a rule for the next carry of `name`. Several rules for one name act on successive
// carries, in the order they were queued.
bool LinkTransport::DropNext(const std::string& name, int error) {
  std::lock_guard<std::mutex> lock(m_rulesMutex);
  if (m_rules.size() >= kMaxRules) return false;
  m_rules.push_back(Rule{name, true, error, "", ""});
  return true;
}

bool LinkTransport::CorruptNext(const std::string& name, const std::string& from,
                                const std::string& to) {
  std::lock_guard<std::mutex> lock(m_rulesMutex);
  if (m_rules.size() >= kMaxRules) return false;
  m_rules.push_back(Rule{name, false, 0, from, to});
  return true;
}

// Removes the first queued rule for `name` and copies it out, so each rule acts on exactly one
// carry.
bool LinkTransport::TakeRule(const std::string& name, Rule& rule) {
  std::lock_guard<std::mutex> lock(m_rulesMutex);
  for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
    if (it->name == name) {
      rule = *it;
      m_rules.erase(it);
      return true;
    }
  }
  return false;
}

bool LinkTransport::Send(const Message& frame) {
  // The lock keeps frames from concurrent callers, such as a "lost" notice and a file, from
  // interleaving on the stream.
  std::lock_guard<std::mutex> lock(m_sendMutex);
  return SendMessage(m_fd, frame, kSendTimeoutMs) == WireResult::kOk;
}

CarryOutcome LinkTransport::Carry(const std::string& name, int* dropError) {
  std::string content;
  // An unsafe or unlisted name is refused here before any path is built from it.
  if (!IsExchangeFile(name) || !ReadWholeFile(m_dir + "/" + name, content)) {
    m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", name)
                        .Set("text", "cannot read the file to carry"));
    return CarryOutcome::kFailed;
  }
  Rule rule;
  if (TakeRule(name, rule)) {
    if (rule.drop) {
      m_reporter.Send(Record("dropped").Set("at", NowNs()).Set("file", name).Set("from", m_self)
                          .Set("to", m_peer).Set("content", content).Set("error", rule.error));
      // Only a completion file's loss is told to the other side: there the
      // master waits for it. A sender knows of its own lost command itself.
      if (IsCompletionFile(name)) {
        // The lost frame has the same four fields as a file frame, with the error code in place of
        // the content, so Refusal and ReceiveLoop read both alike.
        Send({"lost", name, std::to_string(rule.error), std::to_string(NowNs())});
      }
      // A completion file that is dropped is also not sent, so the peer only hears of it through
      // the "lost" frame.
      if (dropError != nullptr) *dropError = rule.error;
      return CarryOutcome::kDropped;
    }
    // Only the first occurrence of rule.from is replaced. If it is absent, the file goes unchanged
    // and the record shows applied as false.
    size_t at = content.find(rule.from);
    if (at != std::string::npos) content.replace(at, rule.from.size(), rule.to);
    m_reporter.Send(Record("corrupted").Set("at", NowNs()).Set("file", name).Set("from", m_self)
                        .Set("removed", rule.from).Set("inserted", rule.to)
                        .Set("applied", at != std::string::npos));
  }
  return SendFile(name, content) ? CarryOutcome::kSent : CarryOutcome::kFailed;
}

bool LinkTransport::SendFile(const std::string& name, const std::string& content) {
  // The frame is ["file", name, content, send time in ns]. The receiver takes the time from field
  // 3 to report how long the transfer took.
  if (Send({"file", name, content, std::to_string(NowNs())})) return true;
  m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", name)
                      .Set("text", "the link did not take the file"));
  return false;
}

bool LinkTransport::WriteArrived(const std::string& name, const std::string& content) {
  std::string path = m_dir + "/" + name;
  // O_NOFOLLOW refuses a symbolic link at the final name. O_TRUNC makes an arrival replace any
  // earlier file of that name.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    // An interrupted write is retried. A zero or failed write ends the loop, and the size test
    // below then reports failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == content.size();
}

std::string LinkTransport::Refusal(const Message& frame) const {
  // Only ["file"|"lost", name, payload, time] frames pass. The checks run from shape to name, and
  // the first failing one gives the reason.
  if (frame.size() != 4 || (frame[0] != "file" && frame[0] != "lost")) return "a frame of unknown layout";
  const std::string& name = frame[1];
  if (!IsSafeName(name)) return "a file named " + PrintableText(name) + ": not a plain name";
  if (!IsExchangeFile(name)) return "a file named " + PrintableText(name) + ": not an exchange file";
  // Only a completion file's loss is ever told.
  if (frame[0] == "lost" && !IsCompletionFile(name)) return "the loss of " + PrintableText(name);
  return "";
}

void LinkTransport::ReportRefused(const std::string& why) {
  m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("text", "refused " + why));
}

void LinkTransport::ReceiveLoop(const std::function<void(const Arrival&)>& deliver) {
  while (!m_stop) {
    // Waiting for a frame to begin is done here, so that a time-out from
    // ReceiveMessage can only mean a frame stalled half-way.
    pollfd ready = {m_fd, POLLIN, 0};
    // A time-out or poll error just loops back so that m_stop is checked.
    if (poll(&ready, 1, kIdlePollMs) <= 0) continue;
    Message frame;
    WireResult r = ReceiveMessage(m_fd, frame, 0, kFrameTimeoutMs);
    // The peer closed the stream between frames, which ends the loop without a report.
    if (r == WireResult::kClosed) return;
    if (r != WireResult::kOk) {
      // A length beyond the limits, or a stream cut or stalled inside a
      // frame: the stream cannot be followed any more.
      m_reporter.Send(Record("link-error").Set("at", NowNs())
                          .Set("text", std::string("broken frame on the link: ") + WireResultText(r)));
      return;
    }
    std::string refusal = Refusal(frame);
    if (!refusal.empty()) {
      ReportRefused(refusal);
      continue;
    }
    Arrival arrival;
    arrival.name = frame[1];
    // strtoll gives 0 for a field that is not a number. "took" compares the peer's send clock with
    // the local one.
    int64_t sentNs = strtoll(frame[3].c_str(), nullptr, 10);
    if (frame[0] == "lost") {
      arrival.lost = true;
      arrival.error = static_cast<int>(strtol(frame[2].c_str(), nullptr, 10));
    } else {
      arrival.content = frame[2];
      // A file that cannot be written is reported and not delivered, and the loop goes on with the
      // next frame.
      if (!WriteArrived(arrival.name, arrival.content)) {
        m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", arrival.name)
                            .Set("text", std::string("cannot write the arrived file: ") +
                                             strerror(errno)));
        continue;
      }
      int64_t now = NowNs();
      m_reporter.Send(Record("transfer").Set("at", now).Set("file", arrival.name)
                          .Set("from", m_peer).Set("to", m_self).Set("content", arrival.content)
                          .Set("took", now - sentNs));
    }
    // Deliver is called only after the file is on disk, or for a loss notice.
    deliver(arrival);
  }
}

}  // namespace camsim
