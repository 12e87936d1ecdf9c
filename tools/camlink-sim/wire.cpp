/*
 * Frames messages over a descriptor as a big-endian part count followed by length-prefixed parts.
 * Every read and write first waits in poll against a deadline taken from NowNs. That clock can be
 * shifted by a process-wide delta.
 */
#include "wire.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace camsim {
namespace {

// Most significant byte first: 258 becomes 00 00 01 02.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t GetU32(const unsigned char* in) {
  return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3];
}

// This rounds down to whole milliseconds and never goes below 0, because a negative poll timeout
// would wait forever.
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
    // A signal restarts the wait with the full timeoutMs.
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
    // End of stream is a clean close only when no byte of this read has arrived yet.
    if (n == 0) return atBoundary && done == 0 ? WireResult::kClosed : WireResult::kError;
    if (n < 0) {
      // EAGAIN after poll reported readiness goes back to waiting.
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
int64_t g_clockDeltaNs = 0;  // written before the program starts any thread
}  // namespace

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // NowNs includes the delta, so the deadlines below are measured on the adjusted clock.
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + g_clockDeltaNs;
}

void AdjustClockNs(int64_t deltaNs) { g_clockDeltaNs += deltaNs; }

std::string PrintableText(const std::string& bytes, size_t maxLength) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size() && i < maxLength; ++i) {
    char c = bytes[i];
    // Where char is signed, bytes from 0x80 up are negative and also become '?'.
    out += c >= 0x20 && c < 0x7F ? c : '?';
  }
  // With maxLength 3, "abcd" gives "abc..." in quotes.
  return out + (bytes.size() > maxLength ? "...\"" : "\"");
}

WireResult SendMessage(int fd, const Message& message, int timeoutMs) {
  std::string bytes;
  // The whole frame is built first: ["hi"] gives 00 00 00 01, 00 00 00 02, 'h', 'i', which is 10
  // bytes.
  PutU32(bytes, static_cast<uint32_t>(message.size()));
  for (const std::string& part : message) {
    PutU32(bytes, static_cast<uint32_t>(part.size()));
    bytes += part;
  }
  // Nothing is sent when the built frame is over the limits.
  if (message.size() > kMaxParts || bytes.size() > kMaxMessageBytes) return WireResult::kError;
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  size_t done = 0;
  while (done < bytes.size()) {
    WireResult ready = WaitReady(fd, POLLOUT, RemainingMs(deadline));
    if (ready != WireResult::kOk) return ready;
    // MSG_NOSIGNAL: a peer that died is an error to report, not a SIGPIPE.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // A peer that has gone away is reported as kClosed rather than as a stream error.
      return errno == EPIPE || errno == ECONNRESET ? WireResult::kClosed : WireResult::kError;
    }
    done += static_cast<size_t>(n);
  }
  return WireResult::kOk;
}

WireResult ReceiveMessage(int fd, Message& message, int idleMs, int timeoutMs) {
  message.clear();
  // The idle wait has its own limit; the timeoutMs deadline starts only once data is readable.
  WireResult ready = WaitReady(fd, POLLIN, idleMs);
  if (ready != WireResult::kOk) return ready;
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  unsigned char head[4];
  WireResult r = ReadExactly(fd, head, 4, deadline, true);
  if (r != WireResult::kOk) return r;
  uint32_t parts = GetU32(head);
  // The count is checked before any part is read.
  if (parts > kMaxParts) return WireResult::kError;
  size_t total = 4;
  for (uint32_t i = 0; i < parts; ++i) {
    r = ReadExactly(fd, head, 4, deadline, false);
    // Once a message has begun, a cut stream becomes kError, while a timeout stays kTimeout.
    if (r != WireResult::kOk) return r == WireResult::kTimeout ? r : WireResult::kError;
    uint32_t size = GetU32(head);
    total += 4 + size;
    // The total includes the 4 count bytes and 4 bytes per length; one 10-byte part makes 18. It
    // is checked before the part's buffer is allocated.
    if (total > kMaxMessageBytes) return WireResult::kError;
    std::string part(size, '\0');
    // An empty part needs no read.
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
  // This is reached only for a value outside the four cases.
  return "?";
}

}  // namespace camsim
