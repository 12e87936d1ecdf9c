#include "transport/wire.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <mutex>

namespace camsim {
namespace {

void PutU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t GetU32(const unsigned char* in) {
  return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3];
}

int RemainingMs(int64_t deadlineNs) {
  int64_t left = (deadlineNs - NowNs()) / 1000000;
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until `fd` is ready for `events` or the deadline passes.
WireResult WaitReady(int fd, short events, int timeoutMs) {
  pollfd p = {fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, timeoutMs);
    if (n > 0) return WireResult::kOk;
    if (n == 0) return WireResult::kTimeout;
    if (errno != EINTR) return WireResult::kError;
  }
}

// Reads exactly `size` bytes. `atBoundary`: an end of stream before the
// first byte is a clean close.
WireResult ReadExactly(int fd, unsigned char* buffer, size_t size, int64_t deadlineNs,
                       bool atBoundary) {
  size_t done = 0;
  while (done < size) {
    WireResult ready = WaitReady(fd, POLLIN, RemainingMs(deadlineNs));
    if (ready != WireResult::kOk) return ready;
    ssize_t n = read(fd, buffer + done, size - done);
    if (n == 0) return atBoundary && done == 0 ? WireResult::kClosed : WireResult::kError;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno == ECONNRESET && atBoundary && done == 0 ? WireResult::kClosed
                                                            : WireResult::kError;
    }
    done += static_cast<size_t>(n);
  }
  return WireResult::kOk;
}

}  // namespace

namespace {
// Read by every thread; the slave program moves it between scenarios while
// its connection gate keeps serving. A mutex, not a 64-bit atomic: the
// camera's 32-bit processor has no lock-free one without libatomic.
std::mutex g_clockMutex;
int64_t g_clockDeltaNs = 0;

int64_t ClockDeltaNs() {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  return g_clockDeltaNs;
}

// A message's header: its part count, then each part's length. Every length
// is weighed against what is left of the limit, so no sum can wrap.
bool WithinLimit(size_t& total, uint32_t partSize) {
  if (partSize > kMaxMessageBytes - 4 || total > kMaxMessageBytes - 4 - partSize) return false;
  total += 4 + partSize;
  return true;
}
}  // namespace

int64_t SteadyNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t NowNs() { return SteadyNs() + ClockDeltaNs(); }

bool AdjustClockNs(int64_t deltaNs) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  if (deltaNs < -kMaxWireNs || deltaNs > kMaxWireNs) return false;
  int64_t next = g_clockDeltaNs + deltaNs;  // both within 2^61: no overflow
  if (next < -kMaxWireNs || next > kMaxWireNs) return false;
  g_clockDeltaNs = next;
  return true;
}

bool ParseWireNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  // 18 digits always fit in 64 bits; longer texts are beyond any bound we take.
  if (text.size() == i || text.size() - i > 18) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  int64_t number = text[0] == '-' ? -magnitude : magnitude;
  if (number < low || number > high) return false;
  value = number;
  return true;
}

bool EncodeMessage(const Message& message, std::string& bytes) {
  bytes.clear();
  if (message.size() > kMaxParts) return false;
  size_t total = 4;
  for (const std::string& part : message) {
    if (part.size() > kMaxMessageBytes || !WithinLimit(total, static_cast<uint32_t>(part.size()))) {
      return false;
    }
  }
  bytes.reserve(total);
  PutU32(bytes, static_cast<uint32_t>(message.size()));
  for (const std::string& part : message) {
    PutU32(bytes, static_cast<uint32_t>(part.size()));
    bytes += part;
  }
  return true;
}

ParseResult ParseMessage(const char* data, size_t size, Message& message, size_t& used) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
  used = 0;
  if (size < 4) return ParseResult::kNeedMore;
  uint32_t parts = GetU32(in);
  if (parts > kMaxParts) return ParseResult::kError;
  // The header first: every length is checked before a byte is kept.
  size_t at = 4, total = 4;
  for (uint32_t i = 0; i < parts; ++i) {
    if (size - at < 4) return ParseResult::kNeedMore;
    uint32_t partSize = GetU32(in + at);
    if (!WithinLimit(total, partSize)) return ParseResult::kError;
    at += 4;
    if (size - at < partSize) return ParseResult::kNeedMore;
    at += partSize;
  }
  message.clear();
  message.reserve(parts);
  at = 4;
  for (uint32_t i = 0; i < parts; ++i) {
    uint32_t partSize = GetU32(in + at);
    message.emplace_back(data + at + 4, partSize);
    at += 4 + partSize;
  }
  used = at;
  return ParseResult::kMessage;
}

std::string PrintableText(const std::string& bytes, size_t maxLength) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size() && i < maxLength; ++i) {
    char c = bytes[i];
    out += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return out + (bytes.size() > maxLength ? "...\"" : "\"");
}

WireResult SendMessage(int fd, const Message& message, int timeoutMs) {
  std::string bytes;
  if (!EncodeMessage(message, bytes)) return WireResult::kError;
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  size_t done = 0;
  while (done < bytes.size()) {
    WireResult ready = WaitReady(fd, POLLOUT, RemainingMs(deadline));
    if (ready != WireResult::kOk) return ready;
    // MSG_NOSIGNAL: a peer that died is an error to report, not a SIGPIPE.
    // MSG_DONTWAIT: on a blocking socket a large send would wait past the
    // deadline for a reader that never comes.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno == EPIPE || errno == ECONNRESET ? WireResult::kClosed : WireResult::kError;
    }
    done += static_cast<size_t>(n);
  }
  return WireResult::kOk;
}

WireResult ReceiveMessage(int fd, Message& message, int idleMs, int timeoutMs) {
  message.clear();
  WireResult ready = WaitReady(fd, POLLIN, idleMs);
  if (ready != WireResult::kOk) return ready;
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  unsigned char head[4];
  WireResult r = ReadExactly(fd, head, 4, deadline, true);
  if (r != WireResult::kOk) return r;
  uint32_t parts = GetU32(head);
  if (parts > kMaxParts) return WireResult::kError;
  size_t total = 4;
  for (uint32_t i = 0; i < parts; ++i) {
    r = ReadExactly(fd, head, 4, deadline, false);
    if (r != WireResult::kOk) return r == WireResult::kTimeout ? r : WireResult::kError;
    uint32_t size = GetU32(head);
    if (!WithinLimit(total, size)) return WireResult::kError;
    std::string part(size, '\0');
    if (size > 0) {
      r = ReadExactly(fd, reinterpret_cast<unsigned char*>(&part[0]), size, deadline, false);
      if (r != WireResult::kOk) return r == WireResult::kTimeout ? r : WireResult::kError;
    }
    message.push_back(std::move(part));
  }
  return WireResult::kOk;
}

const char* WireResultText(WireResult result) {
  switch (result) {
    case WireResult::kOk: return "ok";
    case WireResult::kClosed: return "closed by the other end";
    case WireResult::kTimeout: return "timed out";
    case WireResult::kError: return "broken stream";
  }
  return "?";
}

}  // namespace camsim
