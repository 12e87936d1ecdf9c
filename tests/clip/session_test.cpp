// A 3D session in one process, switching roles between the master's and the
// slave's steps: the master publishes the right-eye clips of its shots, which
// lie on the slave's cards; the slave pairs them with its own shots, checks a
// single clip, and finds the clips of a mirrored delete and salvage.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "clip/slave_library.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::SimCard;
using hostsim::SimClip;
using hostsim::SimShot;

// The right-eye clips of the session: their card on the slave, their length,
// and the 3D shot they belong to.
struct RightEye {
  const char* name;
  unsigned long slaveSlot;
  unsigned long duration;
  size_t shot;
};
const RightEye kRecording[] = {
    {"R001", 0, 1500, 0}, {"R002", 0, 1200, 0}, {"R003", 1, 900, 1}, {"R004", 1, 600, 2}};
const size_t kShots = 3;

// How the slave's recording may differ from what the master believes.
struct Variation {
  const char* extraAfter = nullptr;  // the slave's shot goes on after this clip
  const char* otherCard = nullptr;   // the slave holds this clip on its other card
};

// The master's clip library: its own card with the left-eye clips, and the
// slave's two cards as the master sees them, slots 2 and 3.
struct MasterSide {
  SimCard own{0};
  SimCard slaveCards[2] = {SimCard(2), SimCard(3)};
  SimShot shots[kShots];

  MasterSide() {
    for (size_t i = 0; i < kShots; ++i) shots[i].Add(own.AddClip("L00" + std::to_string(i), 1));
    for (const RightEye& clip : kRecording) {
      shots[clip.shot].AddRight(slaveCards[clip.slaveSlot].AddClip(clip.name, clip.duration));
    }
  }
  SimClip& RightClip(const char* name, unsigned long slaveSlot) {
    return *slaveCards[slaveSlot].Clip(name);
  }
};

// The slave's clip library: the same right-eye clips on its own cards, each
// 3D shot a shot of its own; the first also holds a clip recorded before the
// cameras were linked.
struct SlaveSide {
  SlaveLibrary lib;
  SimShot* shots[kShots] = {};

  explicit SlaveSide(const Variation& variation = Variation()) {
    for (size_t i = 0; i < kShots; ++i) shots[i] = &lib.shots.NewShot();
    shots[0]->Add(lib.card0.AddClip("UNLINKED", 300));
    for (const RightEye& clip : kRecording) {
      bool moved = variation.otherCard != nullptr && std::string(variation.otherCard) == clip.name;
      SimCard& card = (clip.slaveSlot == 0) != moved ? lib.card0 : lib.card1;
      shots[clip.shot]->Add(card.AddClip(clip.name, clip.duration));
      if (variation.extraAfter != nullptr && std::string(variation.extraAfter) == clip.name) {
        shots[clip.shot]->Add(card.AddClip("EXTRA", 100));
      }
    }
  }
};

class ThreeDSessionTest : public LinkTest {
 protected:
  // The master publishes its play list; the file travels to the slave.
  std::string PublishPlayList() {
    BecomeMaster3D();
    std::vector<CShot*> list;
    for (SimShot& shot : m_master.shots) list.push_back(&shot);
    bool same = true;
    EXPECT_EQ(Mgr().SetMasterClipList(&list, same), 0);
    EXPECT_FALSE(same);
    return ReadFile(Path("Cmd_PL"));
  }
  int PairOnSlave(SlaveSide& slave, const std::string& arrived) {
    BecomeSlave3D();
    WriteFile(Path("Cmd_PL"), arrived);
    return Mgr().GetSlaveShotList(&slave.lib.shots, slave.lib.roots, &m_paired, LK_CMD_PL);
  }

  MasterSide m_master;
  std::vector<CShot> m_paired;
};

TEST_F(ThreeDSessionTest, SlavePairsTheMastersPlayListWithItsOwnShots) {
  std::string playList = PublishPlayList();
  EXPECT_EQ(playList,
            "[CMD] Cmd_PL\n0 R001 1500\n0 R002 1200\n1 R003 900\n1 R004 600\n2 TOTAL 4200");

  SlaveSide slave;
  ASSERT_EQ(PairOnSlave(slave, playList), 0);
  ASSERT_EQ(m_paired.size(), kShots);
  for (size_t i = 0; i < kShots; ++i) {
    EXPECT_EQ(hostsim::BodyOf(m_paired[i]), hostsim::BodyOf(*slave.shots[i]));
  }
  EXPECT_EQ(LogCount(hostsim::kInfo, "GetSlaveShotList", "GetSlaveShotList END(3)"), 1);

  // Publishing the same shots again tells the master nothing changed.
  BecomeMaster3D();
  std::vector<CShot*> list;
  for (SimShot& shot : m_master.shots) list.push_back(&shot);
  bool same = false;
  ASSERT_EQ(Mgr().SetMasterClipList(&list, same), 0);
  EXPECT_TRUE(same);
}

TEST_F(ThreeDSessionTest, SlaveRefusesAPlayListItsRecordingDoesNotMatch) {
  const std::string playList = PublishPlayList();
  const std::string withoutTotal = playList.substr(0, playList.rfind('\n') + 1);
  struct Case {
    const char* what;
    Variation variation;
    std::string arrived;
    std::vector<std::string> messages;
  };
  Variation extraInSecondShot;
  extraInSecondShot.extraAfter = "R003";
  Variation extraInLastShot;
  extraInLastShot.extraAfter = "R004";
  Variation otherCard;
  otherCard.otherCard = "R003";
  const Case cases[] = {
      {"a shot with an extra clip at its end", extraInSecondShot, playList,
       {LkLine("GetSlaveShotList", "Invalid Shot Data(R004)"),
        LkLine("GetSlaveShotList", "Can't find clip(R004)"),
        LkLine("GetSlaveShotList", "Invalid Dur(Master:-1 Slave:3600)")}},
      {"the last shot with an extra clip", extraInLastShot, playList,
       {LkLine("GetSlaveShotList", "Next clip Exist!"),
        LkLine("GetSlaveShotList", "Invalid Dur(Master:-1 Slave:4200)")}},
      {"the total line lost on the way", Variation(), withoutTotal,
       {LkLine("GetSlaveShotList", "Invalid Dur(Master:-1 Slave:4200)")}},
      {"a clip on the other card", otherCard, playList,
       {LkLine("GetSlaveShotList", "R003 not found"),
        LkLine("GetSlaveShotList", "Invalid Dur(Master:-1 Slave:2700)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    m_paired.clear();
    SlaveSide slave(c.variation);
    EXPECT_EQ(PairOnSlave(slave, c.arrived), -1);
    for (const std::string& message : c.messages) {
      EXPECT_EQ(hostsim::SimLog::CountContaining(message), 1) << message;
    }
  }
}

TEST_F(ThreeDSessionTest, SlaveChecksTheClipThatEndsAShot) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, &m_master.shots[1]), 0);

  BecomeSlave3D();
  SlaveSide slave;
  EXPECT_EQ(Mgr().ChkSlaveClip(slave.shots[1]), 0);
  EXPECT_EQ(Mgr().ChkSlaveClip(slave.shots[0]), -11);
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChkSlaveClip", "unmatch(Name:R002 R003)(Slot:0 1)(Dur:1200 900)"),
            1);
}

TEST_F(ThreeDSessionTest, DeletedClipIsFoundOnTheSlavesCardAndGoneAfterwards) {
  BecomeMaster3D();
  CClip deleted;
  ASSERT_EQ(m_master.RightClip("R003", 1).GetClip(deleted), 0);
  ASSERT_EQ(Mgr().SetDelClip(&deleted, LK_CMD_PARAM_1), 0);

  BecomeSlave3D();
  SlaveSide slave;
  std::string path = Path("Cmd_Del");
  LinkQueue request = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RequestCmd(&path[0], request), 0);
  LinkQueue wanted = Queue(LK_CMD_DEL);
  ASSERT_EQ(Mgr().WaitRequest(wanted), 0);

  CClip found;
  LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
  ASSERT_EQ(Mgr().GetSlaveDelClip(slave.lib.roots, found, param), 0);
  EXPECT_EQ(param, LK_CMD_PARAM_1);
  EXPECT_EQ(hostsim::BodyOf(found).get(), slave.lib.card1.Clip("R003"));
  std::string name;
  ASSERT_EQ(found.GetName(name), 0);
  ASSERT_TRUE(slave.lib.card1.DeleteClip(name));
  EXPECT_EQ(CLinkIF().SetResp(LK_CMD_DEL, 0, 0xFFFFFFFFUL), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Del.cmp")), "[CMD] Cmd_Del\n[RESP] 0\n");

  EXPECT_EQ(Mgr().GetSlaveDelClip(slave.lib.roots, found, param), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "SearchClip", "Not Found (1:R003)"), 1);
}

TEST_F(ThreeDSessionTest, SalvagedClipsAreFoundOnTheSlavesCards) {
  BecomeMaster3D();
  std::vector<std::pair<unsigned long, std::string>> salvaged{{2, "R002"}, {3, "R004"}};
  ASSERT_EQ(Mgr().SetSalvageClip(&salvaged, 5, LK_CMD_PARAM_3), 0);

  BecomeSlave3D();
  SlaveSide slave;
  std::vector<std::pair<unsigned long, std::string>> read;
  unsigned long value = 0;
  LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
  ASSERT_EQ(Mgr().GetSlaveSalvageClip(read, value, param), 0);
  EXPECT_EQ(value, 5UL);
  EXPECT_EQ(param, LK_CMD_PARAM_3);
  ASSERT_EQ(read.size(), 2u);
  const SimCard* cards[2] = {&slave.lib.card0, &slave.lib.card1};
  for (std::pair<unsigned long, std::string>& entry : read) {
    SCOPED_TRACE(entry.second);
    CClip found;
    ASSERT_TRUE(Mgr().SearchClip(slave.lib.roots, found, entry.first, entry.second, 0xFFFFFFFFUL));
    EXPECT_EQ(hostsim::BodyOf(found).get(), cards[entry.first]->Clip(entry.second));
  }
}

}  // namespace
}  // namespace camlink_test
