// The readers of the notification parameters: the generic number, the three
// scalar notifications and the recording settings.

#include <ctype.h>

#include <string>
#include <vector>

#include "camlink/link_mgr.h"
#include "command/cmd_names.h"
#include "harness/harness.h"
#include "harness/harnesses.h"
#include "harness/support.h"

namespace camlink_fuzz {
namespace {

// A word as a reader takes it: not empty and without white space.
bool IsWord(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// The number is written only with success, and it is 32 bits wide; a good
// value travels again through the writer unchanged.
void FuzzParamULong(const uint8_t* data, size_t size) {
  const char* h = "param_ulong";
  CLinkMgr& mgr = Become(LK_MACHINE_SYNCPB_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_NOTIFY_PBSTAT), data, size);
  unsigned long value = 0x12345678UL;
  int result = mgr.GetParamULong(LK_NOTIFY_PBSTAT, value);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  if (result != 0) {
    FUZZ_EXPECT(h, value == 0x12345678UL);
    return;
  }
  FUZZ_EXPECT(h, value <= 0xFFFFFFFFUL);
  FUZZ_EXPECT(h, mgr.SetParamULong(LK_NOTIFY_PBSTAT, value) == 0);
  unsigned long again = 0;
  FUZZ_EXPECT(h, mgr.GetParamULong(LK_NOTIFY_PBSTAT, again) == 0 && again == value);
}

// The three scalar notifications: outputs keep their values unless read, and
// a text output is one word.
void FuzzStrideType(const uint8_t* data, size_t size) {
  const char* h = "stride_type";
  CLinkMgr& mgr = Become(LK_MACHINE_SYNCPB_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_NOTIFY_STRIDETYPE), data, size);
  int stride = -77;
  int result = mgr.GetStrideTypeOfMaster(stride);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  if (result != 0) FUZZ_EXPECT(h, stride == -77);
}

void FuzzShotUmid(const uint8_t* data, size_t size) {
  const char* h = "shot_umid";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_NOTIFY_SHOTUMID), data, size);
  std::string umid = "before";
  int number = -77;
  int result = mgr.GetShotUmidForSlave(umid, number);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  if (result != 0) FUZZ_EXPECT(h, umid == "before" && number == -77);
  FUZZ_EXPECT(h, IsWord(umid));
}

void FuzzRecInfo(const uint8_t* data, size_t size) {
  const char* h = "rec_info";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_NOTIFY_RECINFO), data, size);
  std::string first = "first";
  std::string second = "second";
  int result = mgr.GetMasterRecInfo(first, second);
  FUZZ_EXPECT(h, result == 0 || result == -1);
  if (result != 0) FUZZ_EXPECT(h, first == "first" && second == "second");
  FUZZ_EXPECT(h, IsWord(first) && IsWord(second));
}

// The same file read twice is a change at most once; the settings handed
// over are the non-empty pieces between commas.
void FuzzBESetting(const uint8_t* data, size_t size) {
  const char* h = "be_setting";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  WriteInput(camlink::CmdFilePath(LK_NOTIFY_BESETTING), data, size);
  std::vector<std::string> settings(1, "untouched");
  bool changed = mgr.IsChangeBESetting(settings);
  if (!changed) {
    FUZZ_EXPECT(h, settings.size() == 1 && settings[0] == "untouched");
  } else {
    for (const std::string& s : settings) {
      FUZZ_EXPECT(h, IsWord(s) && s.find(',') == std::string::npos);
    }
  }
  std::vector<std::string> again(1, "untouched");
  FUZZ_EXPECT(h, !mgr.IsChangeBESetting(again));
  FUZZ_EXPECT(h, again.size() == 1 && again[0] == "untouched");
}

}  // namespace camlink_fuzz
