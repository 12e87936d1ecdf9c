// The 3D slave's check that its shot ends with the clip the master published,
// and the clip-to-record comparison the pairing uses.

#include <exception>
#include <string>

#include "camlink/link_mgr.h"
#include "camlink/lk_functions.h"
#include "clip/clip_list_file.h"
#include "clip/cmd_file.h"
#include "port/host_adapters.h"
#include "link/log.h"

namespace {

// Returned for a bad argument, an unopened or unreadable file, a malformed line, a slot above 1,
// or a file with no clip line; kOtherClip only when the shot's last clip differs from a line.
const int kCheckFailed = -10;
const int kOtherClip = -11;

// Compares the last clip of the slave's shot with one published line; 0 on a
// match, otherwise ChkSlaveClip's failure code after its message.
int CompareLastClip(CShot& shot, const PlayClipInfo& wanted) {
  // Only the shot's last clip is compared, filled into a CClip so that its fields can be queried.
  q7_middle_clip_manager::CClipIterator clips;
  shot.GetClipList(clips);
  IClip* last = camlink::host::ListLast(clips);
  CClip clip;
  if (last == nullptr || camlink::host::HandleFill(*last, clip) != 0) {
    LK_LOG_AS("ChkSlaveClip", LK_LOG_WARN, "clipIt.Current() Err");
    return kCheckFailed;
  }
  unsigned long duration = 0;
  unsigned long slot = 0;
  std::string name;
  if (camlink::ReadClipInfo(clip, duration, slot, name) != 0) return kCheckFailed;
  // Both sides are compared as 32-bit values; the published slot is already in the slave's
  // numbering, so the clip's slot is taken as it stands.
  if (static_cast<uint32_t>(duration) == wanted.duration &&
      static_cast<uint32_t>(slot) == wanted.slotNo && name == wanted.clipName) {
    return 0;
  }
  LK_LOG_AS("ChkSlaveClip", LK_LOG_INFO, "unmatch(Name:%s %s)(Slot:%d %d)(Dur:%u %u)",
            name.c_str(), wanted.clipName.c_str(), static_cast<int>(slot),
            static_cast<int>(wanted.slotNo), static_cast<unsigned>(duration),
            static_cast<unsigned>(wanted.duration));
  return kOtherClip;
}

}  // namespace

int CLinkMgr::ChkSlaveClip(CShot* shot) {
  if (Role() != LK_MACHINE_3D_SLAVE || shot == nullptr) {
    LK_LOG(LK_LOG_ERROR, "Invalid Argument");
    return kCheckFailed;
  }
  std::string path;
  int matches = 0;
  int result = 0;
  try {
    camlink::LineReader reader;
    // Returns without a message of its own: OpenCmdFileToRead logs the failure it reports.
    if (!camlink::OpenCmdFileToRead(reader, LK_CMD_CHKCLIP, path, __func__)) return kCheckFailed;
    LK_LOG(LK_LOG_INFO, "ChkSlaveClip START");
    std::string line;
    // A nonzero result ends the loop, so the first mismatch or bad line is the code returned.
    while (result == 0 && reader.Next(line)) {
      if (camlink::StartsWith(line, "[CMD]") || line.empty()) continue;
      PlayClipInfo wanted = PlayClipInfo();
      if (!camlink::ParseClipLine(line, wanted)) {
        LK_LOG(LK_LOG_WARN, "Invalid line(%s)", line.c_str());
        result = kCheckFailed;
        break;
      }
      // The total line carries slot 2, so it is skipped before the slot check would reject it.
      if (wanted.clipName == camlink::kTotalName) continue;
      LK_LOG(LK_LOG_TRACE, "Check(%d:%s:%d)", static_cast<int>(wanted.slotNo),
             wanted.clipName.c_str(), static_cast<int>(wanted.duration));
      if (wanted.slotNo > 1) {
        result = kCheckFailed;
        break;
      }
      // Every clip line is checked against the same last clip, so two lines with different names
      // can never both match.
      result = CompareLastClip(*shot, wanted);
      if (result == 0) ++matches;
    }
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_INFO, "%s Read Err", path.c_str());
    result = kCheckFailed;
  }
  // A file holding only the header and total lines leaves matches at 0 and fails.
  if (result == 0 && matches == 0) result = kCheckFailed;
  if (result == 0) {
    LK_LOG(LK_LOG_INFO, "ChkSlaveClip END");
    return 0;
  }
  LK_LOG(LK_LOG_WARN, "ChkSlaveClip Err(%d)", result);
  return result;
}

// Failed queries leave their presets, which then take part in the comparison.
bool IsMatchClip(CClip& clip, PlayClipInfo& info) {
  try {
    unsigned long duration = 0;
    clip.GetDuration(duration);
    if (static_cast<uint32_t>(duration) != info.duration) return false;
    // Preset to all ones: if the slot query fails, only a record whose slotNo is 0xFFFFFFFF still
    // matches.
    unsigned long slot = 0xFFFFFFFFUL;
    clip.GetSlotNumber(slot);
    if (static_cast<uint32_t>(slot) != info.slotNo) return false;
    std::string name;
    clip.GetName(name);
    return name == info.clipName;
  } catch (const std::exception&) {
    return false;
  }
}
