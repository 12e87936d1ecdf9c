// Message framing of the simulator's byte streams: whole messages, streams
// cut or stalled inside a message, and headers that would make us allocate
// without limit.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "wire.h"

namespace camsim {
namespace {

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
  void CloseWriter() {
    close(m_fds[0]);
    m_fds[0] = -1;
  }
  int m_fds[2] = {-1, -1};
};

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
    Message got{"left over"};
    ASSERT_EQ(ReceiveMessage(m_fds[1], got, 1000, 1000), WireResult::kOk);
    EXPECT_EQ(got, message);
  }
}

TEST_F(WireTest, MessageTrickledInByteByByteArrivesWhole) {
  Message message{"reply", "id", "7"};
  std::thread writer([&] {
    std::string bytes = U32(3) + U32(5) + "reply" + U32(2) + "id" + U32(1) + "7";
    for (char c : bytes) {
      ASSERT_EQ(write(m_fds[0], &c, 1), 1);
      usleep(200);
    }
  });
  Message got;
  EXPECT_EQ(ReceiveMessage(m_fds[1], got, 1000, 2000), WireResult::kOk);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (!c.bytes.empty()) WriteRaw(c.bytes);
    if (c.closeAfter) CloseWriter();
    Message got;
    EXPECT_EQ(ReceiveMessage(m_fds[1], got, 50, 100), c.expected);
  }
}

TEST_F(WireTest, SendingToAClosedPeerFailsWithoutASignal) {
  close(m_fds[1]);
  m_fds[1] = -1;
  EXPECT_EQ(SendMessage(m_fds[0], {"quit"}, 1000), WireResult::kClosed);
}

}  // namespace
}  // namespace camsim
