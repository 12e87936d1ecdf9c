// The format fields of a shot's synchronization data, read from its first
// clip through the in-memory clip library.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camlink/link_util.h"
#include "hostsim/clip_library.h"
#include "support/link_test.h"
#include "syncpb/shot_info_records.h"

namespace camlink_test {
namespace {

using hostsim::Op;

class SyncShotInfoTest : public LinkTest {
 protected:
  SyncShotInfoTest() : card(0) {}

  void SetUp() override {
    LinkTest::SetUp();
    const unsigned char start[4] = {0x10, 0x02, 0x03, 0x04};  // 04:03:02:10
    first = &card.AddClip("A001", 300);
    first->SetCodec(CCodec::LUMENHD).SetFrameRate(0x010000B2, true).SetStartTimecode(start);
    // A later clip of the shot in another format: only the first one counts.
    const unsigned char later[4] = {0x00, 0x00, 0x00, 0x05};
    second = &card.AddClip("A002", 200);
    second->SetCodec(CCodec::LUMEN50).SetFrameRate(0x02000099, false).SetStartTimecode(later);
    BuildShot();
  }

  void BuildShot() {
    shot = hostsim::SimShot();
    shot.Add(*first).Add(*second);
  }

  // A record whose every field says "not written".
  static SyncPbShotInfo Untouched() { return ShotInfoFilledWith(0xEE); }

  hostsim::SimCard card;
  hostsim::SimShot shot;
  hostsim::SimClip* first = nullptr;
  hostsim::SimClip* second = nullptr;
};

TEST_F(SyncShotInfoTest, FillsTheFormatFieldsFromTheShotsFirstClip) {
  SyncPbShotInfo info = Untouched();
  ASSERT_EQ(Mgr().GetSyncPbShotInfo(shot, info), 0);
  EXPECT_EQ(info.startTc[0], 0x10);
  EXPECT_EQ(info.startTc[1], 0x02);
  EXPECT_EQ(info.startTc[2], 0x03);
  EXPECT_EQ(info.startTc[3], 0x04);
  EXPECT_EQ(info.codecNo, 3UL);  // HD at 30 frames, 1080 lines
  EXPECT_EQ(info.frameRate, 0x010000B2UL);
  EXPECT_EQ(info.frameRateFlag, 1);
  // The host's fields are left to the host.
  EXPECT_EQ(info.duration, 0xEEUL);
  EXPECT_EQ(info.listNo, 0xEEUL);
  EXPECT_EQ(hostsim::VideoAccess::LiveCount(), 0);
}

TEST_F(SyncShotInfoTest, EachFailingStepHasItsOwnCode) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int code;
    bool formatWritten;  // frame rate and flag were written before the failure
    unsigned long codecNo;
  } cases[] = {
      {"no clip list", [this]() { shot.Fail(Op::kOwnClipList); }, -1, false,
       0xEE},
      {"no clip", [this]() { shot = hostsim::SimShot(); }, -2, false, 0xEE},
      {"first clip unreadable", [this]() { first->Fail(Op::kClipFill); }, -2,
       false, 0xEE},
      {"no video properties", [this]() { first->Fail(Op::kVideoGetting); }, -3,
       false, 0xEE},
      {"no frame rate", [this]() { first->Fail(Op::kFrameRate); }, -4, false,
       0xEE},
      {"no codec", [this]() { first->Fail(Op::kCodec); }, -5, true, 0xEE},
      {"codec unusable for synchronized playback",
       [this]() { first->SetCodec(hostsim::MakeCodec(0x77, 100, 0x0100)); }, -6, true, 15},
      {"no start timecode", [this]() { first->Fail(Op::kStartTimecode); }, -7,
       true, 3},
      {"start timecode without data",
       [this]() { first->Fail(Op::kStartTimecodeData); }, -8, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    SyncPbShotInfo info = Untouched();
    EXPECT_EQ(Mgr().GetSyncPbShotInfo(shot, info), c.code);
    EXPECT_EQ(info.frameRate, c.formatWritten ? 0x010000B2UL : 0xEEUL);
    EXPECT_EQ(info.frameRateFlag, c.formatWritten ? 1 : 0xEE);
    EXPECT_EQ(info.codecNo, c.codecNo);
    EXPECT_EQ(info.startTc[0], 0xEE);
    // The clip list, the clip and the video-property reference are released
    // on every path.
    EXPECT_EQ(hostsim::VideoAccess::LiveCount(), 0);
    EXPECT_EQ(hostsim::SimLog::Lines().size(), 0u);  // codes only, no messages

    first->HealAll();
    first->SetCodec(CCodec::LUMENHD);
    BuildShot();
  }
}

// The master's and the slave's shots read from the clip library decide the
// start: the slave's shot begins 20 frames into the master's.
TEST_F(SyncShotInfoTest, ShotsReadFromTheLibraryFeedTheStartDecision) {
  hostsim::SimCard slaveCard(1);
  const unsigned char slaveStart[4] = {0x30, 0x02, 0x03, 0x04};  // 04:03:02:30 is no label
  const unsigned char slaveStartGood[4] = {0x00, 0x03, 0x03, 0x04};  // 04:03:03:00
  hostsim::SimClip& slaveClip = slaveCard.AddClip("B001", 500);
  slaveClip.SetCodec(CCodec::LUMENHD).SetFrameRate(0x010000B2, true).SetStartTimecode(slaveStart);
  hostsim::SimShot slaveShot;
  slaveShot.Add(slaveClip);
  SyncPbShotInfo slave = Untouched();
  EXPECT_EQ(Mgr().GetSyncPbShotInfo(slaveShot, slave), -7);  // 30 is no frame at 30 a second
  slaveClip.SetStartTimecode(slaveStartGood);
  ASSERT_EQ(Mgr().GetSyncPbShotInfo(slaveShot, slave), 0);
  slave.duration = 500;

  SyncPbShotInfo master = Untouched();
  ASSERT_EQ(Mgr().GetSyncPbShotInfo(shot, master), 0);
  master.duration = 300;
  unsigned long masterPos = 5;
  unsigned long slaveOffset = 99;
  EXPECT_EQ(Mgr().CheckSyncPb(master, 5, masterPos, slave, slaveOffset), 2);
  EXPECT_EQ(masterPos, 20UL);
  EXPECT_EQ(slaveOffset, 0UL);
}

}  // namespace
}  // namespace camlink_test
