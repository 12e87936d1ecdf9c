// The readers of synchronized playback: the slave's reading of the shot
// information request and of the seek command, and the master's reading of
// their answers.

#include <string>

#include "camlink/link_mgr.h"
#include "command/cmd_names.h"
#include "harness/harness.h"
#include "harness/harnesses.h"
#include "harness/support.h"

namespace camlink_fuzz {
namespace {

const unsigned long kLow32 = 0xFFFFFFFFUL;

bool Is32Bit(const SyncPbShotInfo& i) {
  return i.duration <= kLow32 && i.codecNo <= kLow32 && i.frameRate <= kLow32 &&
         i.listNo <= kLow32;
}

bool Same(const SyncPbShotInfo& a, const SyncPbShotInfo& b) {
  return a.startTc[0] == b.startTc[0] && a.startTc[1] == b.startTc[1] &&
         a.startTc[2] == b.startTc[2] && a.startTc[3] == b.startTc[3] &&
         a.duration == b.duration && a.codecNo == b.codecNo && a.frameRate == b.frameRate &&
         a.frameRateFlag == b.frameRateFlag && a.listNo == b.listNo;
}

}  // namespace

// The shot number is written only when the request was read.
void FuzzSlaveShotInfo(const uint8_t* data, size_t size) {
  const char* h = "slave_shot_info";
  CLinkMgr& mgr = Become(LK_MACHINE_SYNCPB_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_SHOTINF), data, size);
  int number = 12345;
  int result = mgr.GetSlaveShotInfo(number);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  if (result != 0) FUZZ_EXPECT(h, number == 12345);
}

// A record that was read travels again: the slave's answer text of it reads
// back as the same record.
void FuzzShotInfoResp(const uint8_t* data, size_t size) {
  const char* h = "shot_info_resp";
  CLinkMgr& mgr = Become(LK_MACHINE_SYNCPB_MASTER);
  std::string path = WriteInput(camlink::RespFilePath(LK_CMD_SHOTINF), data, size);
  SyncPbShotInfo info = SyncPbShotInfo();
  int result = mgr.GetShotInfoResp(path.c_str(), &info);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  FUZZ_EXPECT(h, Is32Bit(info));
  if (result != 0) return;
  std::string answer = "[CMD] Cmd_ShotInf\n" + mgr.GetShotInfo(info, 3);
  WriteInput(path, reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
  SyncPbShotInfo again = SyncPbShotInfo();
  FUZZ_EXPECT(h, mgr.GetShotInfoResp(path.c_str(), &again) == 0);
  FUZZ_EXPECT(h, Same(info, again));
}

// Only the "[FROMTO]" line of a reader that asks for it can fail a file
// whose "[PARAM]" line was taken, so a file read with a record never does
// better than the same file read without one.
void FuzzSlaveSeekPos(const uint8_t* data, size_t size) {
  const char* h = "slave_seek_pos";
  CLinkMgr& mgr = Become(LK_MACHINE_SYNCPB_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_SEEK), data, size);
  unsigned long first = 7;
  unsigned long second = 8;
  FromToInfo info = {1, 2, 3, 4, 5};
  int withRecord = mgr.GetSlaveSeekPos(first, second, &info);
  FUZZ_EXPECT(h, withRecord == 0 || withRecord == -1);
  FUZZ_EXPECT(h, first <= kLow32 && second <= kLow32);
  FUZZ_EXPECT(h, info.value1 <= kLow32 && info.value2 <= kLow32 && info.value3 <= kLow32 &&
                     info.value4 <= kLow32 && info.value5 <= kLow32);
  unsigned long first2 = 7;
  unsigned long second2 = 8;
  int withoutRecord = mgr.GetSlaveSeekPos(first2, second2, nullptr);
  FUZZ_EXPECT(h, withoutRecord == 0 || withoutRecord == -1);
  if (withRecord == 0) FUZZ_EXPECT(h, withoutRecord == 0 && first2 == first && second2 == second);
}

// The last answer line wins; a good one travels again through the slave's
// answer text unchanged.
void FuzzSeekInfoResp(const uint8_t* data, size_t size) {
  const char* h = "seek_info_resp";
  CLinkMgr& mgr = Become(LK_MACHINE_SYNCPB_MASTER);
  std::string path = WriteInput(camlink::RespFilePath(LK_CMD_SEEK), data, size);
  unsigned long total = 11;
  unsigned long current = 12;
  int result = mgr.GetSeekInfoResp(path.c_str(), total, current);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  FUZZ_EXPECT(h, total <= kLow32 && current <= kLow32);
  if (result != 0) return;
  std::string answer = "[CMD] Cmd_Seek\n" + mgr.GetSeekInfo(1, total, current);
  WriteInput(path, reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
  unsigned long total2 = 0;
  unsigned long current2 = 0;
  FUZZ_EXPECT(h, mgr.GetSeekInfoResp(path.c_str(), total2, current2) == 0);
  FUZZ_EXPECT(h, total2 == total && current2 == current);
}

}  // namespace camlink_fuzz
