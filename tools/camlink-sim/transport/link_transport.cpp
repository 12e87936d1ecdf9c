/*
 * Carries exchange files between the two cameras over one stream as four-field frames: kind
 * ("file" or "lost"), name, content or error number, and send time. Carry reads a file from this
 * camera's directory, applies at most one pending fault rule, and sends the file. ReceiveLoop
 * checks each incoming frame with Refusal, writes arrived files into the directory and hands each
 * arrival to a callback. Pending rules sit under m_rulesMutex, and sends take m_sendMutex so that
 * concurrent senders cannot interleave frames. Every failure and event is reported as a record
 * through the Reporter.
 */
#include "transport/link_transport.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace camsim {
namespace {

// Time limits in milliseconds. kIdlePollMs also bounds how long ReceiveLoop goes between checks of
// m_stop.
const int kSendTimeoutMs = 5000;
const int kFrameTimeoutMs = 5000;
const int kIdlePollMs = 100;
const size_t kMaxNameLength = 64;
// The bound on pending fault rules; once it is reached, DropNext and CorruptNext return false.
const size_t kMaxRules = 64;

}  // namespace

bool IsCompletionFile(const std::string& name) {
  static const std::string kTail = ".cmp";
  // At least one character must come before ".cmp": "a.cmp" is a completion file, while ".cmp"
  // alone is not.
  return name.size() > kTail.size() && name.compare(name.size() - kTail.size(), kTail.size(), kTail) == 0;
}

namespace {

// Opens a plain file only: O_NOFOLLOW refuses a symbolic link, O_NONBLOCK
// keeps a FIFO without a partner from blocking the open, and what is not a
// regular file is closed again. A file to be written that has another name
// too (a hard link planted in the exchange directory) is refused: writing
// would change the file behind that other name.
int OpenPlainFile(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st;
  bool writing = (flags & O_ACCMODE) != O_RDONLY;
  // The hard-link test applies only when writing; a file with several names may still be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (writing && st.st_nlink > 1)) {
    close(fd);
    // Every refused kind reports EINVAL, so callers see a single reason for it.
    errno = EINVAL;
    return -1;
  }
  // Non-blocking mode was needed only for the open; it is cleared for the reads and writes that
  // follow.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content) {
  int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) return false;
  content.clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved across close, so the caller sees the read's own error.
      int saved = errno;
      close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
    // Reading stops at the first chunk that takes the content past kMaxFileBytes, which is enough
    // for Carry to reject the file by its size.
    if (content.size() > kMaxFileBytes) break;
  }
  close(fd);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  // Truncated only once it is known to be a plain file.
  int fd = OpenPlainFile(path, O_WRONLY | O_CREAT);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, 0) == 0;
  size_t done = 0;
  while (ok && done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero or failed write ends the loop; done then falls short and the result is false.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // errno is kept across close, so a failed write's error survives for the caller's report.
  int saved = errno;
  bool closed = close(fd) == 0;
  errno = saved;
  return ok && closed && done == content.size();
}

LinkTransport::LinkTransport(int fd, std::string dir, std::string self, std::string peer,
                             Reporter& reporter)
    : m_fd(fd), m_dir(std::move(dir)), m_self(std::move(self)), m_peer(std::move(peer)),
      m_reporter(reporter) {}

bool LinkTransport::IsSafeName(const std::string& name) {
  // Refusing '/', ".", ".." and empty names keeps every accepted name a direct entry of the
  // exchange directory. NUL and newline are refused as well.
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\0' || c == '\n') return false;
  }
  return true;
}

bool LinkTransport::IsExchangeFile(const std::string& name) const {
  // An empty accept list admits every safe name.
  return IsSafeName(name) && (m_names.empty() || m_names.count(name) != 0);
}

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

// The first rule queued for a name is taken and removed. Rules for one name therefore apply in the
// order they were added, one per carried file.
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
  // Holding the lock for the whole message keeps frames from concurrent senders from mixing on the
  // stream.
  std::lock_guard<std::mutex> lock(m_sendMutex);
  return SendMessage(m_fd, frame, kSendTimeoutMs) == WireResult::kOk;
}

CarryOutcome LinkTransport::Carry(const std::string& name, int* dropError) {
  std::string content;
  if (!IsExchangeFile(name) || !ReadWholeFile(m_dir + "/" + name, content)) {
    m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", name)
                        .Set("text", "cannot read the file to carry"));
    return CarryOutcome::kFailed;
  }
  // An oversized file is refused before any rule is taken, so a pending rule stays for the next
  // carry of that name.
  if (content.size() > kMaxFileBytes) {
    m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", name)
                        .Set("text", "the file is larger than the link carries (" +
                                     std::to_string(kMaxFileBytes) + " bytes)"));
    return CarryOutcome::kFailed;
  }
  Rule rule;
  // At most one rule is applied per carry.
  if (TakeRule(name, rule)) {
    if (rule.drop) {
      m_reporter.Send(Record("dropped").Set("at", NowNs()).Set("file", name).Set("from", m_self)
                          .Set("to", m_peer).Set("content", content).Set("error", rule.error));
      // Only a completion file's loss is told to the other side: there the
      // master waits for it. A sender knows of its own lost command itself.
      if (IsCompletionFile(name)) {
        // The "lost" frame carries the rule's error in decimal in place of the content, which
        // Refusal on the other side then parses back into an int.
        Send({"lost", name, std::to_string(rule.error), std::to_string(NowNs())});
      }
      if (dropError != nullptr) *dropError = rule.error;
      return CarryOutcome::kDropped;
    }
    // Only the first occurrence of from is replaced, e.g. "state=ok" with from "ok" and to "no"
    // becomes "state=no". When from is absent, the file goes unchanged and the record says applied
    // is false.
    size_t at = content.find(rule.from);
    if (at != std::string::npos) content.replace(at, rule.from.size(), rule.to);
    m_reporter.Send(Record("corrupted").Set("at", NowNs()).Set("file", name).Set("from", m_self)
                        .Set("removed", rule.from).Set("inserted", rule.to)
                        .Set("applied", at != std::string::npos));
  }
  return SendFile(name, content) ? CarryOutcome::kSent : CarryOutcome::kFailed;
}

bool LinkTransport::SendFile(const std::string& name, const std::string& content) {
  // The size is checked here too, because SendFile is also called directly, without Carry's
  // checks.
  if (content.size() <= kMaxFileBytes && Send({"file", name, content, std::to_string(NowNs())})) return true;
  m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", name)
                      .Set("text", "the link did not take the file"));
  return false;
}

bool LinkTransport::WriteArrived(const std::string& name, const std::string& content) {
  return WriteWholeFile(m_dir + "/" + name, content);
}

std::string LinkTransport::Refusal(const Message& frame) const {
  // Checks run in order and the first that fails names the refusal; a frame that passes all of
  // them gives "".
  if (frame.size() != 4 || (frame[0] != "file" && frame[0] != "lost")) return "a frame of unknown layout";
  const std::string& name = frame[1];
  if (!IsSafeName(name)) return "a file named " + PrintableText(name) + ": not a plain name";
  if (!IsExchangeFile(name)) return "a file named " + PrintableText(name) + ": not an exchange file";
  // Only a completion file's loss is ever told.
  if (frame[0] == "lost" && !IsCompletionFile(name)) return "the loss of " + PrintableText(name);
  // For a "lost" frame, field 2 is the error number; it is bounded by this size check too, before
  // it is parsed below.
  if (frame[2].size() > kMaxFileBytes) {
    return "a file " + PrintableText(name) + " of " + std::to_string(frame[2].size()) + " bytes (at most " +
           std::to_string(kMaxFileBytes) + ")";
  }
  int64_t number = 0;
  // The error must fit an int, so the later static_cast to int in ReceiveLoop keeps its value.
  if (frame[0] == "lost" && !ParseWireNumber(frame[2], INT32_MIN, INT32_MAX, number)) {
    return "the loss of " + PrintableText(name) + " with the error " + PrintableText(frame[2]);
  }
  if (!ParseWireNumber(frame[3], -kMaxWireNs, kMaxWireNs, number)) {
    return "a frame sent at " + PrintableText(frame[3]);
  }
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
    // A timeout and a poll error both loop back to check m_stop.
    if (poll(&ready, 1, kIdlePollMs) <= 0) continue;
    Message frame;
    WireResult r = ReceiveMessage(m_fd, frame, 0, kFrameTimeoutMs);
    // When the other side closes, the loop ends without a report.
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
      // A refused frame was well delimited, so the stream stays in step; it is reported and
      // skipped.
      continue;
    }
    Arrival arrival;
    arrival.name = frame[1];
    // Both numbers passed Refusal's range checks.
    int64_t sentNs = 0;
    ParseWireNumber(frame[3], -kMaxWireNs, kMaxWireNs, sentNs);
    if (frame[0] == "lost") {
      arrival.lost = true;
      int64_t error = 0;
      ParseWireNumber(frame[2], INT32_MIN, INT32_MAX, error);
      arrival.error = static_cast<int>(error);
    } else {
      arrival.content = frame[2];
      // A file that cannot be written is reported but not delivered, so the host never hears of
      // its arrival.
      if (!WriteArrived(arrival.name, arrival.content)) {
        m_reporter.Send(Record("link-error").Set("at", NowNs()).Set("file", arrival.name)
                            .Set("text", std::string("cannot write the arrived file: ") +
                                             strerror(errno)));
        continue;
      }
      int64_t now = NowNs();
      // took is the arrival time less the sender's stamp: sent at 1,000,000 ns and written at
      // 3,500,000 ns gives 2,500,000 ns.
      m_reporter.Send(Record("transfer").Set("at", now).Set("file", arrival.name)
                          .Set("from", m_peer).Set("to", m_self).Set("content", arrival.content)
                          .Set("took", now - sentNs));
    }
    // Loss notices and written files both reach the callback; for a file, this comes after its
    // transfer record.
    deliver(arrival);
  }
}

}  // namespace camsim
