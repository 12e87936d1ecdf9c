// The simulator's file transport between two exchange directories, both ends
// in one process: files arrive byte for byte, fault rules drop or corrupt
// exactly the next file of their name, and a name that would leave the
// exchange directory is refused at both ends.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link_transport.h"
#include "temp_dir.h"
#include "support/link_test.h"

namespace camsim {
namespace {

using camlink_test::FileExists;
using camlink_test::ReadFile;
using camlink_test::WriteFile;

// Two transports on one socket pair; the receiving one runs its loop on a
// thread and collects the arrivals. Reports go to a socket that is drained.
class LinkTransportThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_link), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_reports), 0);
    std::string error;
    ASSERT_TRUE(m_dir.Create("camlink-transport", error)) << error;
    m_base = m_dir.Path();
    m_senderDir = m_dir.Sub("sender");
    m_receiverDir = m_dir.Sub("receiver");
    ASSERT_FALSE(m_senderDir.empty() || m_receiverDir.empty());
    m_reporter.reset(new Reporter(m_reports[0], false));
    m_sender.reset(new LinkTransport(m_link[0], m_senderDir, "slave", "master", *m_reporter));
    m_receiver.reset(new LinkTransport(m_link[1], m_receiverDir, "master", "slave", *m_reporter));
    m_drain = std::thread([this] {
      Message m;
      while (ReceiveMessage(m_reports[1], m, -1, 1000) == WireResult::kOk) {
      }
    });
    m_loop = std::thread([this] {
      m_receiver->ReceiveLoop([this](const Arrival& a) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.push_back(a);
      });
    });
  }
  void TearDown() override {
    m_receiver->Stop();
    m_loop.join();
    shutdown(m_reports[0], SHUT_RDWR);
    m_drain.join();
    for (int fd : {m_link[0], m_link[1], m_reports[0], m_reports[1]}) close(fd);
  }
  // Waits until `count` arrivals are in, or two seconds have passed.
  std::vector<Arrival> Arrivals(size_t count) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_arrivals.size() >= count) return m_arrivals;
      }
      usleep(10000);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
  }
  void Write(const std::string& name, const std::string& content) {
    WriteFile(m_senderDir + "/" + name, content);
  }

  TempDir m_dir;
  int m_link[2] = {-1, -1};
  int m_reports[2] = {-1, -1};
  std::string m_base, m_senderDir, m_receiverDir;
  std::unique_ptr<Reporter> m_reporter;
  std::unique_ptr<LinkTransport> m_sender, m_receiver;
  std::thread m_drain, m_loop;
  std::mutex m_mutex;
  std::vector<Arrival> m_arrivals;
};

TEST_F(LinkTransportThreads, FileArrivesByteForByteInTheOtherDirectory) {
  const std::string content = "[CMD] Cmd_PL\n0 R001 1500\n2 TOTAL 1500";  // no final line end
  Write("Cmd_PL", content);
  EXPECT_EQ(m_sender->Carry("Cmd_PL"), CarryOutcome::kSent);
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].name, "Cmd_PL");
  EXPECT_FALSE(arrivals[0].lost);
  EXPECT_EQ(arrivals[0].content, content);
  EXPECT_EQ(ReadFile(m_receiverDir + "/Cmd_PL"), content);
}

TEST_F(LinkTransportThreads, DropRuleTakesOnlyTheNextFileOfItsName) {
  Write("Cmd_Del.cmp", "[CMD] Cmd_Del\n[RESP] 0\n");
  Write("Cmd_Fmt", "[CMD] Cmd_Fmt\n");
  m_sender->DropNext("Cmd_Del.cmp", 5);
  m_sender->DropNext("Cmd_Fmt", 7);
  int error = 0;
  EXPECT_EQ(m_sender->Carry("Cmd_Del.cmp", &error), CarryOutcome::kDropped);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(m_sender->Carry("Cmd_Fmt", &error), CarryOutcome::kDropped);
  EXPECT_EQ(error, 7);
  EXPECT_EQ(m_sender->Carry("Cmd_Del.cmp"), CarryOutcome::kSent);  // the rule was used up

  // A lost completion file is told to the other side; a lost command is not.
  std::vector<Arrival> arrivals = Arrivals(2);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0].name, "Cmd_Del.cmp");
  EXPECT_TRUE(arrivals[0].lost);
  EXPECT_EQ(arrivals[0].error, 5);
  EXPECT_FALSE(arrivals[1].lost);
  EXPECT_EQ(arrivals[1].content, "[CMD] Cmd_Del\n[RESP] 0\n");
  EXPECT_FALSE(FileExists(m_receiverDir + "/Cmd_Fmt"));
}

TEST_F(LinkTransportThreads, CorruptRuleChangesTheBytesOnTheWayOnly) {
  Write("N_Q7Inf", "[CMD] N_Q7Inf\n[PARAM] 1\n");
  m_sender->CorruptNext("N_Q7Inf", "[PARAM] 1", "[PARAM] 2");
  EXPECT_EQ(m_sender->Carry("N_Q7Inf"), CarryOutcome::kSent);
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].content, "[CMD] N_Q7Inf\n[PARAM] 2\n");
  EXPECT_EQ(ReadFile(m_senderDir + "/N_Q7Inf"), "[CMD] N_Q7Inf\n[PARAM] 1\n");
}

TEST_F(LinkTransportThreads, NamesOutsideTheExchangeDirectoryAreRefused) {
  for (const char* name : {"", ".", "..", "../escape", "a/b", "x\ny"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LinkTransport::IsSafeName(name));
    EXPECT_EQ(m_sender->Carry(name), CarryOutcome::kFailed);
  }
  EXPECT_TRUE(LinkTransport::IsSafeName("Cmd_ServiceLog.cmp"));
  EXPECT_EQ(m_sender->Carry("Cmd_Missing"), CarryOutcome::kFailed);  // nothing to read

  // A frame naming a path outside is not written; the receiver stops taking files.
  ASSERT_EQ(SendMessage(m_link[0], {"file", "../escape", "bytes", "0"}, 1000), WireResult::kOk);
  EXPECT_TRUE(Arrivals(1).empty());
  EXPECT_FALSE(FileExists(m_base + "/escape"));
}

}  // namespace
}  // namespace camsim
