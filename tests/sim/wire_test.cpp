// Message framing of the simulator's byte streams: whole messages, streams
// cut or stalled inside a message, and headers that would make us allocate
// without limit.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "transport/wire.h"

namespace camsim {
namespace {

// Each test gets a fresh stream socket pair: bytes written to the first descriptor are read from
// the second. TearDown skips descriptors set to -1, so a test may close one end early.
class WireTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds), 0); }
  void TearDown() override {
    for (int fd : m_fds) {
      if (fd >= 0) close(fd);
    }
  }
  void WriteRaw(const std::string& bytes) {
    ASSERT_EQ(write(m_fds[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the writing end makes the reader see end of stream. The descriptor is marked -1 so
  // TearDown does not close it a second time.
  void CloseWriter() {
    close(m_fds[0]);
    m_fds[0] = -1;
  }
  int m_fds[2] = {-1, -1};
};

// Encodes a 32-bit count or length with its most significant byte first. For example, U32(10)
// gives the bytes 0, 0, 0, 10, as the wire's headers are laid out in the cases below.
std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

TEST_F(WireTest, MessagesArriveWholeWithAnyBytes) {
  const Message sent[] = {
      {},
      {""},
      {"file", "Cmd_Del", "[CMD] Cmd_Del\n[PARAM] 1 R003 900 1\n", "123"},
      {std::string("\0\n\xff binary", 10), std::string(100000, 'x')},
  };
  for (const Message& message : sent) {
    ASSERT_EQ(SendMessage(m_fds[0], message, 1000), WireResult::kOk);
    // Starts non-empty so that an empty result proves the receive replaced the message instead of
    // appending to it.
    Message got{"left over"};
    ASSERT_EQ(ReceiveMessage(m_fds[1], got, 1000, 1000), WireResult::kOk);
    EXPECT_EQ(got, message);
  }
}

TEST_F(WireTest, MessageTrickledInByteByByteArrivesWhole) {
  Message message{"reply", "id", "7"};
  std::thread writer([&] {
    // A count of three parts, then each part as a length followed by its bytes: 4 + (4+5) + (4+2)
    // + (4+1) = 24 bytes. At 200 µs each that is about 5 ms, well inside the receive's time-out.
    std::string bytes = U32(3) + U32(5) + "reply" + U32(2) + "id" + U32(1) + "7";
    for (char c : bytes) {
      ASSERT_EQ(write(m_fds[0], &c, 1), 1);
      usleep(200);
    }
  });
  Message got;
  EXPECT_EQ(ReceiveMessage(m_fds[1], got, 1000, 2000), WireResult::kOk);
  // Joined only after the receive, so that the writer has finished before the message is compared.
  writer.join();
  EXPECT_EQ(got, message);
}

TEST_F(WireTest, StreamEndsAndStallsAreTold) {
  struct Case {
    const char* what;
    std::string bytes;
    bool closeAfter;
    WireResult expected;
  };
  const Case cases[] = {
      {"closed between messages", "", true, WireResult::kClosed},
      {"closed inside the count", U32(1).substr(0, 2), true, WireResult::kError},
      {"closed inside a part", U32(1) + U32(10) + "abc", true, WireResult::kError},
      {"stalled inside a part", U32(1) + U32(10) + "abc", false, WireResult::kTimeout},
      {"nothing comes", "", false, WireResult::kTimeout},
      {"too many parts", U32(0x7FFFFFFF), false, WireResult::kError},
      {"a part too large", U32(1) + U32(0x7FFFFFFF), false, WireResult::kError},
      // 4 + 0xFFFFFFFF wraps to 3 in 32 bits: the sum must not be made.
      {"a part length that wraps the sum", U32(1) + U32(0xFFFFFFFF) + "abcd", false, WireResult::kError},
      {"a part just past the limit", U32(1) + U32(kMaxMessageBytes - 7), false, WireResult::kError},
      {"parts that together pass the limit", U32(2) + U32(3) + "abc" + U32(kMaxMessageBytes - 12), false,
       WireResult::kError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new socket pair for each case, so bytes or a closed end left by one case cannot reach the
    // next.
    TearDown();
    SetUp();
    if (!c.bytes.empty()) WriteRaw(c.bytes);
    // A close after no bytes is a clean end (kClosed), while a close partway through a message is
    // kError.
    if (c.closeAfter) CloseWriter();
    Message got;
    EXPECT_EQ(ReceiveMessage(m_fds[1], got, 50, 100), c.expected);
  }
}

// The parser of bytes already read (the relay's and the gate's) agrees with
// the stream reader, and knows a bad header before the message is whole.
TEST(WireParse, BytesAtHandGiveWholeMessagesOrSayWhy) {
  // Two encoded messages back to back. The parser must stop after the first and report exactly its
  // length as used.
  std::string two;
  ASSERT_TRUE(EncodeMessage({"call", "1", "Role"}, two));
  std::string second;
  ASSERT_TRUE(EncodeMessage({"", std::string("\0x", 2)}, second));
  two += second;
  struct Case {
    const char* what;
    std::string bytes;
    ParseResult result;
    Message message;
    size_t used;
  };
  const Case cases[] = {
      {"nothing yet", "", ParseResult::kNeedMore, {}, 0},
      {"half a count", U32(1).substr(0, 3), ParseResult::kNeedMore, {}, 0},
      {"an empty message", U32(0), ParseResult::kMessage, {}, 4},
      {"the first of two", two, ParseResult::kMessage, {"call", "1", "Role"}, two.size() - second.size()},
      {"a part not yet whole", U32(1) + U32(10) + "abc", ParseResult::kNeedMore, {}, 0},
      {"too many parts", U32(kMaxParts + 1), ParseResult::kError, {}, 0},
      {"a length that wraps", U32(1) + U32(0xFFFFFFFF), ParseResult::kError, {}, 0},
      {"a length past the limit, known at once", U32(2) + U32(0) + U32(kMaxMessageBytes), ParseResult::kError,
       {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Message got{"left"};
    // Starts at 99 so the cases show that `used` is set to 0 whenever no whole message is
    // returned.
    size_t used = 99;
    EXPECT_EQ(ParseMessage(c.bytes.data(), c.bytes.size(), got, used), c.result);
    EXPECT_EQ(used, c.used);
    if (c.result == ParseResult::kMessage) {
      EXPECT_EQ(got, c.message);
    }
  }
  std::string bytes;
  // One part of kMaxMessageBytes already exceeds the limit once its headers are added. Encoding
  // refuses what the reader would refuse.
  EXPECT_FALSE(EncodeMessage({std::string(kMaxMessageBytes, 'x')}, bytes));
  EXPECT_FALSE(EncodeMessage(Message(kMaxParts + 1), bytes));
}

TEST(WireParse, NumbersFromTheOtherSideAreStrictAndBounded) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"-17", true, -17},
      {"2305843009213693952", false, 0},  // 2^61 + 0: 19 digits, beyond the bound
      {"230584300921369395", true, 230584300921369395},
      {"9223372036854775807", false, 0},
      {"-9223372036854775808", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5s", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t value = 42;
    // Only plain decimal with an optional minus is accepted, between the two bounds. On failure
    // `value` keeps its 42.
    EXPECT_EQ(ParseWireNumber(c.text, -kMaxWireNs, kMaxWireNs, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 42);
  }
  int64_t value = 0;
  EXPECT_FALSE(ParseWireNumber("11", 0, 10, value));
  EXPECT_FALSE(ParseWireNumber("-1", 0, 10, value));
}

TEST_F(WireTest, SendingToAClosedPeerFailsWithoutASignal) {
  close(m_fds[1]);
  m_fds[1] = -1;
  // The closed peer is reported as kClosed. The test process goes on running, so the write raised
  // no terminating SIGPIPE.
  EXPECT_EQ(SendMessage(m_fds[0], {"quit"}, 1000), WireResult::kClosed);
}

}  // namespace
}  // namespace camsim
