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

#include "transport_pair.h"

namespace camsim {
namespace {

using camlink_test::FileExists;
using camlink_test::ReadFile;
using camlink_test::WriteFile;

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
