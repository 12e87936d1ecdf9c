// The hostile layer over the transport: each fault meets exactly the next
// file of its name, held files go when released or right after the next
// file, and files without a fault pass unchanged.

#include <gtest/gtest.h>

#include "chaos/hostile_link.h"
#include "transport_pair.h"

namespace camsim {
namespace {

using camlink_test::ReadFile;

// Builds the hostile layer over the sender that LinkTransportThreads::SetUp makes, so the base
// SetUp must run first. Faults are set on m_hostile, and files are carried through it.
class HostileLinkTest : public LinkTransportThreads {
 protected:
  void SetUp() override {
    LinkTransportThreads::SetUp();
    m_hostile.reset(new HostileLink(*m_sender));
  }
  // The names of the first count files to arrive, in arrival order, for tests that check order
  // rather than content.
  std::vector<std::string> Names(size_t count) {
    std::vector<std::string> names;
    for (const Arrival& a : Arrivals(count)) names.push_back(a.name);
    return names;
  }
  std::unique_ptr<HostileLink> m_hostile;
};

TEST_F(HostileLinkTest, DropAndDuplicateMeetOnlyTheNextFileOfTheirName) {
  Write("N_PBStat", "[CMD] N_PBStat\n[PARAM] 3\n");
  Write("Cmd_Fmt", "[CMD] Cmd_Fmt\n");
  // Each rule arms a fault for the next Carry of exactly that name, and other names pass
  // unchanged.
  m_hostile->FaultNext("N_PBStat", FaultKind::kDrop, 0, 0);
  m_hostile->FaultNext("Cmd_Fmt", FaultKind::kDuplicate, 0, 0);

  CarryReport dropped = m_hostile->Carry("N_PBStat");
  EXPECT_EQ(dropped.outcome, "dropped");
  EXPECT_EQ(dropped.copies, 0);
  CarryReport twice = m_hostile->Carry("Cmd_Fmt");
  EXPECT_EQ(twice.outcome, "twice");
  EXPECT_EQ(twice.copies, 2);
  CarryReport plain = m_hostile->Carry("N_PBStat");  // the drop was used up
  EXPECT_EQ(plain.outcome, "sent");
  EXPECT_EQ(plain.copies, 1);

  // Three arrivals: the duplicated Cmd_Fmt twice, then the second N_PBStat. The first N_PBStat
  // never arrives.
  EXPECT_EQ(Names(3), (std::vector<std::string>{"Cmd_Fmt", "Cmd_Fmt", "N_PBStat"}));
}

TEST_F(HostileLinkTest, DelayedFileGoesOnlyWhenReleased) {
  Write("Cmd_Seek.cmp", "[CMD] Cmd_Seek\n[RESP] 0\n");
  Write("N_SlaveUp", "[CMD] N_SlaveUp\n[PARAM] 1\n");
  m_hostile->FaultNext("Cmd_Seek.cmp", FaultKind::kDelay, 0, 0);
  EXPECT_EQ(m_hostile->Carry("Cmd_Seek.cmp").outcome, "held");
  CarryReport next = m_hostile->Carry("N_SlaveUp");
  EXPECT_EQ(next.released, 0);  // a delayed file waits for its release, not for the next file
  EXPECT_EQ(Names(1), std::vector<std::string>{"N_SlaveUp"});
  m_hostile->ClearFaults();  // forgets faults, not held files
  m_hostile->FaultNext("N_SlaveUp", FaultKind::kDelay, 0, 0);
  EXPECT_EQ(m_hostile->Carry("N_SlaveUp").outcome, "held");
  // Returns how many held files went, and the held N_SlaveUp stays held.
  EXPECT_EQ(m_hostile->ReleaseHeld("Cmd_Seek.cmp"), 1);  // only the file of that name
  std::vector<Arrival> arrivals = Arrivals(2);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[1].name, "Cmd_Seek.cmp");
  EXPECT_EQ(arrivals[1].content, "[CMD] Cmd_Seek\n[RESP] 0\n");
  EXPECT_EQ(m_hostile->ReleaseHeld("Cmd_Seek.cmp"), 0);
  // Without a name, every file still held goes; here that is the second N_SlaveUp, which arrives
  // last.
  EXPECT_EQ(m_hostile->ReleaseHeld(), 1);
  EXPECT_EQ(Names(3), (std::vector<std::string>{"N_SlaveUp", "Cmd_Seek.cmp", "N_SlaveUp"}));
}

TEST_F(HostileLinkTest, ReorderedFileGoesRightAfterTheNextOne) {
  Write("N_StrideType", "[CMD] N_StrideType\n[PARAM] 2\n");
  Write("N_RecInfo", "[CMD] N_RecInfo\n[PARAM] A B\n");
  m_hostile->FaultNext("N_StrideType", FaultKind::kReorder, 0, 0);
  EXPECT_EQ(m_hostile->Carry("N_StrideType").outcome, "held");
  CarryReport next = m_hostile->Carry("N_RecInfo");
  EXPECT_EQ(next.copies, 1);
  // The held N_StrideType goes with the next carried file, so Carry reports one copy sent and one
  // file released.
  EXPECT_EQ(next.released, 1);
  EXPECT_EQ(Names(2), (std::vector<std::string>{"N_RecInfo", "N_StrideType"}));
}

TEST_F(HostileLinkTest, DamageChangesTheArrivalNotTheSendersFile) {
  const std::string content = "[CMD] Cmd_Del\n[RESP] 0\n";
  Write("Cmd_Del.cmp", content);
  // A truncate at 14 keeps exactly the 14 bytes of the first line, line end included.
  m_hostile->FaultNext("Cmd_Del.cmp", FaultKind::kTruncate, 14, 0);
  CarryReport damaged = m_hostile->Carry("Cmd_Del.cmp");
  EXPECT_EQ(damaged.outcome, "damaged");
  EXPECT_EQ(damaged.fault, FaultKind::kTruncate);
  EXPECT_EQ(damaged.damage.content, "[CMD] Cmd_Del\n");
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].content, "[CMD] Cmd_Del\n");
  // The damage was made to the bytes on their way, so the file in the sender's directory reads
  // back unchanged.
  EXPECT_EQ(ReadFile(m_senderDir + "/Cmd_Del.cmp"), content);
}

}  // namespace
}  // namespace camsim
