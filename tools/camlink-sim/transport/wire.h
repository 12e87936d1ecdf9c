#ifndef CAMLINK_SIM_WIRE_H_
#define CAMLINK_SIM_WIRE_H_

// Messages over a byte stream: a message is a list of byte strings, sent as a
// count and length-prefixed parts (32-bit big-endian). Both the camera-to-
// camera link and the simulator's control channels use it.

#include <stdint.h>

#include <string>
#include <vector>

namespace camsim {

using Message = std::vector<std::string>;

// Limits that keep a corrupt or hostile stream from making us allocate much.
const size_t kMaxParts = 4096;
const size_t kMaxMessageBytes = 4u << 20;

enum class WireResult { kOk, kClosed, kTimeout, kError };

// Numbers of nanoseconds that come from another program (a clock, a send
// time, a duration) are taken only within this bound, so that adding or
// subtracting two of them cannot overflow.
const int64_t kMaxWireNs = int64_t(1) << 61;

// A decimal number from the other side, strictly (an optional minus sign and
// digits, nothing else) and within [low, high]; false for anything else.
bool ParseWireNumber(const std::string& text, int64_t low, int64_t high, int64_t& value);

// Nanoseconds on the monotonic clock, which all processes of the machine share.
// A camera program on another machine moves its clock by the difference it
// measured, so that both programs' times are on the master's clock.
int64_t NowNs();
// Nanoseconds on this machine's monotonic clock, never moved: what time-outs
// and intervals are measured on, so that a master's clock (set hours apart)
// neither stretches nor cuts them.
int64_t SteadyNs();
// Adds `deltaNs` to what NowNs gives. False, and the clock left as it was,
// when the difference is beyond kMaxWireNs.
bool AdjustClockNs(int64_t deltaNs);

// Bytes from the other side as they may be shown: control characters as "?",
// cut after `maxLength` characters, in quotes.
std::string PrintableText(const std::string& bytes, size_t maxLength = 64);

// The bytes of `message` as they travel; false when it is beyond the limits.
bool EncodeMessage(const Message& message, std::string& bytes);

// Takes one message from the start of `data` when it is all there. kNeedMore
// while it is not; kError for a count or length beyond the limits, known as
// soon as its header is there and before anything is allocated for it.
enum class ParseResult { kMessage, kNeedMore, kError };
ParseResult ParseMessage(const char* data, size_t size, Message& message, size_t& used);

// Sends the whole message or fails; gives up once `timeoutMs` has passed.
WireResult SendMessage(int fd, const Message& message, int timeoutMs);

// Waits up to `idleMs` for a message to begin (-1: forever); once it has
// begun, the rest must arrive within `timeoutMs`. kClosed only at a message
// boundary; a stream cut inside a message is kError.
WireResult ReceiveMessage(int fd, Message& message, int idleMs, int timeoutMs);

const char* WireResultText(WireResult result);

}  // namespace camsim

#endif  // CAMLINK_SIM_WIRE_H_
