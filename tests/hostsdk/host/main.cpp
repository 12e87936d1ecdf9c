// A host program of the second SDK: libcamlink built against that SDK's
// declarations publishes a 3D master's play list, checks a 3D slave's clip
// against the published one and reads two shots' synchronization data, all
// on values laid out as this SDK lays them out.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "camlink_host_sdk.h"
#include "records.h"

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    fprintf(stderr, "hostsdk: FAILED: %s\n", what.c_str());
    ++g_failures;
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Logged(const std::string& line) {
  for (const std::string& l : COutputLog::GetInstance()->Lines()) {
    if (l == line) return true;
  }
  return false;
}

void TakeRole(CLinkMgr& mgr, const char* mode3d) {
  setenv("MODE3D", mode3d, 1);
  mgr.SetMachineIdFromEnv();
}

// The master publishes the right-eye clips of two 3D shots (the slave's cards
// are its slots 2 and 3) and the last clip of one shot for the slave's check.
void Master(CLinkMgr& mgr, const std::string& dir) {
  TakeRole(mgr, "1");
  testsdk::Card slaveCard0(2), slaveCard1(3);
  testsdk::ShotRecord first, second, flat;
  first.pair.reset(new testsdk::PairRecord);
  first.pair->right = {&slaveCard0.Add("R001", 300), &slaveCard1.Add("R002", 450)};
  second.pair.reset(new testsdk::PairRecord);
  second.pair->right = {&slaveCard1.Add("R003", 125)};
  CShot a, b, c;
  a.Set(&first);
  b.Set(&second);
  c.Set(&flat);  // no 3D pair: not in the play list
  std::vector<CShot*> shots = {&a, &c, &b};
  bool same = true;
  Check(mgr.SetMasterClipList(&shots, same) == 0, "SetMasterClipList answers 0");
  Check(!same, "a first play list is new");
  Check(ReadFile(dir + "/Cmd_PL") ==
            "[CMD] Cmd_PL\n0 R001 300\n1 R002 450\n1 R003 125\n2 TOTAL 875",
        "the play list file holds the right-eye clips in the slave's slots: " +
            ReadFile(dir + "/Cmd_PL"));
  Check(mgr.SetMasterClipList(&shots, same) == 0 && same, "the same list again is the same");
  Check(mgr.SetMasterClip(LK_CMD_CHKCLIP, &a) == 0, "SetMasterClip answers 0");
  Check(ReadFile(dir + "/Cmd_ChkClip") == "[CMD] Cmd_ChkClip\n1 R002 450\n2 TOTAL 450",
        "the check file holds the shot's last right-eye clip: " + ReadFile(dir + "/Cmd_ChkClip"));
}

// The slave checks its shots' last clips against the published one.
void Slave(CLinkMgr& mgr) {
  TakeRole(mgr, "2");
  testsdk::Card card1(1);
  testsdk::ShotRecord matching, other;
  matching.own = {&card1.Add("R001", 300), &card1.Add("R002", 450)};
  other.own = {&card1.Add("R002", 450), &card1.Add("R009", 450)};
  CShot a, b;
  a.Set(&matching);
  b.Set(&other);
  Check(mgr.ChkSlaveClip(&a) == 0, "a shot that ends with the published clip passes");
  Check(Logged("info [LK]ChkSlaveClip ChkSlaveClip END"), "the check is logged through the host");
  Check(mgr.ChkSlaveClip(&b) == -11, "a shot that ends with another clip is told apart");
}

// Each shot's synchronization data comes from its first clip.
void SyncData(CLinkMgr& mgr) {
  testsdk::Card card(0);
  struct Case {
    const char* what;
    CCodec codec;
    unsigned long frameRate;
    unsigned long codecNo;
  } cases[] = {
      {"high definition at 30, 1080 lines", CCodec::LUMENHD, 0x1E00007C, 3},
      {"consumer video at 25", CCodec::CONSUMER_DV, 0x19000099, 1},
      {"an unknown codec", CCodec(0x44, 0x44, 0x4444), 0x1E00007C, 15},
  };
  for (const Case& c : cases) {
    testsdk::ClipRecord& first = card.Add("S001", 100);
    first.codec = c.codec;
    first.frameRate = c.frameRate;
    first.frameRateFlag = true;
    const unsigned char start[4] = {0x12, 0x34, 0x56, 0x07};  // 07:56:34:12
    std::copy(start, start + 4, first.startTimecode);
    testsdk::ShotRecord record;
    record.own = {&first, &card.Add("S002", 50)};
    CShot shot;
    shot.Set(&record);
    SyncPbShotInfo info = SyncPbShotInfo();
    int result = mgr.GetSyncPbShotInfo(shot, info);
    bool usable = c.codecNo != 15;
    Check(result == (usable ? 0 : -6), std::string(c.what) + ": result");
    Check(info.frameRate == c.frameRate && info.frameRateFlag == 1,
          std::string(c.what) + ": frame rate and flag");
    Check(info.codecNo == c.codecNo, std::string(c.what) + ": codec number");
    Check(!usable || std::equal(start, start + 4, info.startTc),
          std::string(c.what) + ": start timecode");
  }
  CShot empty;
  testsdk::ShotRecord none;
  empty.Set(&none);
  SyncPbShotInfo info = SyncPbShotInfo();
  Check(mgr.GetSyncPbShotInfo(empty, info) == -2, "a shot without clips has no data");
}

#if defined(TESTSDK_FREE)
// An SDK that answers yes/no questions with ints (the pair's answers are 1,
// 2, 0, 0, 1, -1, 0 in the order of the queries below), fills a list only
// once and keeps its lists from being copied or turned round.
void IntAnswers(CLinkMgr& mgr) {
  testsdk::Card card(0);
  testsdk::ShotRecord record;
  record.pair.reset(new testsdk::PairRecord);
  record.pair->right = {&card.Add("R101", 10), &card.Add("R102", 20), &card.Add("R103", 30)};
  CShot shot;
  shot.Set(&record);
  CLinkIF queries;
  Check(queries.IsLRCorrectShot(shot), "1 is yes");
  Check(queries.IsPairCompleteShot(shot), "2 is yes");
  Check(!queries.IsConcludedOneSide(shot) && !queries.IsError(shot), "0 is no");
  Check(queries.IsValidVersion(shot) && queries.IsPlayable3DShot(shot), "1 and -1 are yes");
  Check(!queries.CanSalvage(shot), "0 is no again");
  Check(queries.GetClipNum(shot) == 3, "no own clips and three right-eye clips");
  q7_middle_clip_manager::CClipIterator clips;
  Check(queries.GetClipList(shot, clips, LK_CLIPLIST_AUTO) == 0 && clips.Count() == 3,
        "a shot without own clips lists its right-eye clips");

  // The search asks for the standard order turned round: of two clips of one
  // name, the one found later.
  card.Add("S200", 200);
  card.Add("S200", 250);
  q7_middle_clip_manager::CRoot* roots[2] = {&card, nullptr};
  CClip clip;
  std::string name = "S200";
  unsigned long duration = 0;
  Check(mgr.SearchClip(roots, clip, 0, name, 0xFFFFFFFFUL) && clip.GetDuration(duration) == 0 &&
            duration == 250,
        "the search finds the later of two clips of one name");
  name = "S999";
  CClip none;
  Check(!mgr.SearchClip(roots, none, 0, name, 0xFFFFFFFFUL), "the search finds no other name");

  // Every line reached the int-line logger with its source line.
  const std::vector<int>& numbers = COutputLog::GetInstance()->LineNumbers();
  Check(!numbers.empty(), "lines were logged");
  for (int number : numbers) Check(number > 0, "a line number reaches the logger");
}
#endif

}  // namespace

int main() {
  char dir[] = "/tmp/camlink-hostsdk-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 2;
  setenv("LK_FILE_DIR", dir, 1);
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  if (mgr == nullptr) return 2;
  Master(*mgr, dir);
  Slave(*mgr);
  SyncData(*mgr);
#if defined(TESTSDK_FREE)
  IntAnswers(*mgr);
#endif
  for (const char* name : {"Cmd_PL", "Cmd_ChkClip"}) {
    unlink((std::string(dir) + "/" + name).c_str());
  }
  rmdir(dir);
  if (g_failures == 0) printf("hostsdk: ok\n");
  return g_failures == 0 ? 0 : 1;
}
