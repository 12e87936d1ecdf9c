// The 3D slave's readers of the master's clip files: the single-clip check,
// the shot list, and the parameters of mirrored deletions and salvages.

#include <string>
#include <utility>
#include <vector>

#include "camlink/link_mgr.h"
#include "command/cmd_names.h"
#include "harness/harness.h"
#include "harness/harnesses.h"
#include "harness/support.h"

namespace camlink_fuzz {
namespace {

bool IsKnownShot(const CShot& shot) {
  SlaveLibrary& lib = Slave();
  for (hostsim::SimShot* known : lib.shot) {
    if (hostsim::BodyOf(shot) == hostsim::BodyOf(*known)) return true;
  }
  return false;
}

bool IsClipOfTheSlave(CClip& clip) {
  SlaveLibrary& lib = Slave();
  std::string name;
  if (hostsim::BodyOf(clip) == nullptr || clip.GetName(name) != 0) return false;
  hostsim::SimClip* found = lib.card0.Clip(name);
  if (found == nullptr) found = lib.card1.Clip(name);
  return found != nullptr && found == hostsim::BodyOf(clip).get();
}

size_t CountLines(const uint8_t* data, size_t size) {
  size_t lines = 1;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  return lines;
}

}  // namespace

void FuzzChkSlaveClip(const uint8_t* data, size_t size) {
  const char* h = "chk_slave_clip";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_CHKCLIP), data, size);
  int result = mgr.ChkSlaveClip(Slave().shot[0]);
  FUZZ_EXPECT(h, result == 0 || result == -10 || result == -11);
}

// Shots are appended to what the vector held, never more than the file has
// lines, and only shots of the slave's own library.
void FuzzSlaveShotList(const uint8_t* data, size_t size) {
  const char* h = "slave_shot_list";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_PL), data, size);
  SlaveLibrary& lib = Slave();
  std::vector<CShot> shots(1, *lib.shot[1]);  // appended to, never emptied
  int result = mgr.GetSlaveShotList(&lib.shots, lib.roots, &shots, LK_CMD_PL);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  FUZZ_EXPECT(h, !shots.empty() && hostsim::BodyOf(shots[0]) == hostsim::BodyOf(*lib.shot[1]));
  FUZZ_EXPECT(h, shots.size() <= 1 + CountLines(data, size));
  for (const CShot& shot : shots) FUZZ_EXPECT(h, IsKnownShot(shot));
}

void FuzzSlaveDelClip(const uint8_t* data, size_t size) {
  const char* h = "slave_del_clip";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_DEL), data, size);
  CClip clip;
  LK_CMD_PARAM_TYPE param = static_cast<LK_CMD_PARAM_TYPE>(77);
  int result = mgr.GetSlaveDelClip(Slave().roots, clip, param);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  if (result == 0) {
    FUZZ_EXPECT(h, IsClipOfTheSlave(clip));
    FUZZ_EXPECT(h, param <= 3);
  }
}

void FuzzSlaveSalvageClip(const uint8_t* data, size_t size) {
  const char* h = "slave_salvage_clip";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_SVG), data, size);
  // Entries the reader must drop first: a name with a blank is no word of
  // any file.
  const std::string kOld = "old entry";
  std::vector<std::pair<unsigned long, std::string>> clips(3, std::make_pair(9UL, kOld));
  unsigned long value = 0;
  LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
  int result = mgr.GetSlaveSalvageClip(clips, value, param);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  FUZZ_EXPECT(h, value <= 0xFFFFFFFFUL);
  for (const auto& entry : clips) {
    FUZZ_EXPECT(h, entry.first <= 0xFFFFFFFFUL && entry.second != kOld);
  }
  if (result == 0) {
    FUZZ_EXPECT(h, clips.size() == 1 || clips.size() == 2);
    FUZZ_EXPECT(h, clips[0].second != "none");
  }
}

// The parameter is written only on success, and only a value of at most 3.
void FuzzSlaveClipCmdParam(const uint8_t* data, size_t size) {
  const char* h = "slave_clip_cmd_param";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_CMD_DEL), data, size);
  LK_CMD_PARAM_TYPE param = static_cast<LK_CMD_PARAM_TYPE>(77);
  int result = mgr.GetSlaveClipCmdParam(LK_CMD_DEL, param);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  FUZZ_EXPECT(h, result == 0 ? param <= 3 : param == 77);
}

}  // namespace camlink_fuzz
