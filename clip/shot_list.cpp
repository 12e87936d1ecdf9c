// The 3D slave's shot list: each run of clips in the master's play list is
// paired with the slave shot that holds exactly those clips, and the durations
// paired must add up to the master's total.

#include <exception>
#include <string>
#include <vector>

#include "camlink/link_mgr.h"
#include "camlink/lk_functions.h"
#include "clip/clip_list_file.h"
#include "clip/cmd_file.h"
#include "port/host_adapters.h"
#include "link/log.h"

namespace {

const char kFunction[] = "GetSlaveShotList";
const uint32_t kNoTotal = 0xFFFFFFFFu;

void LogCheck(const PlayClipInfo& clip) {
  LK_LOG_AS(kFunction, LK_LOG_TRACE, "Check(%d:%s:%d)", static_cast<int>(clip.slotNo),
            clip.clipName.c_str(), static_cast<int>(clip.duration));
}

// Walks one slave shot against the run of lines that begins with `current`:
// clips before the listed one are passed over, and from there on each clip of
// the shot takes the next line of the file and must match it. Matched
// durations are added to `slaveTotal`; `current` follows the lines taken.
bool WalkShot(const CShot& shot, camlink::LineReader& reader, PlayClipInfo& current,
              uint32_t& slaveTotal) {
  q7_middle_clip_manager::CClipIterator clips;
  shot.GetClipList(clips);
  if (camlink::host::ListEmpty(clips)) return false;
  bool matched = false;
  for (camlink::host::ListFirst(clips); !camlink::host::ListAtEnd(clips);
       camlink::host::ListNext(clips)) {
    // A clip the list cannot hand out stays empty and matches no line.
    CClip clip;
    IClip* listed = camlink::host::ListCurrent(clips);
    if (listed != nullptr) camlink::host::HandleFill(*listed, clip);
    if (matched) {
      std::string line;
      if (!reader.Next(line)) line.clear();  // past the end reads as an empty line
      PlayClipInfo next = PlayClipInfo();
      if (line.empty()) {
        LK_LOG_AS(kFunction, LK_LOG_ERROR, "Next clip Exist!");
        return false;
      }
      if (!camlink::ParseClipLine(line, next)) {
        LK_LOG_AS(kFunction, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
        return false;
      }
      if (next.clipName == camlink::kTotalName) {
        LK_LOG_AS(kFunction, LK_LOG_ERROR, "Next clip Exist!");
        return false;
      }
      LogCheck(next);
      current = next;
    }
    if (IsMatchClip(clip, current)) {
      matched = true;
      slaveTotal += current.duration;
    } else if (matched) {
      LK_LOG_AS(kFunction, LK_LOG_WARN, "Invalid Shot Data(%s)", current.clipName.c_str());
      return false;
    }
  }
  return matched;
}

// Pairs the run of lines that begins with `current` with the slave shot that
// holds its first clip, and appends that shot. False after the message that
// tells why the run could not be paired.
bool PairRun(CShotManager& manager, q7_middle_clip_manager::CRoot** roots,
             camlink::LineReader& reader, PlayClipInfo& current, uint32_t& slaveTotal,
             std::vector<CShot>& shots) {
  if (current.slotNo > 1) return false;
  CClip clip;
  if (camlink::host::RootFindClip(*roots[current.slotNo], current.clipName, clip) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_INFO, "%s not found", current.clipName.c_str());
    return false;
  }
  unsigned long duration = 0;
  clip.GetDuration(duration);
  if (static_cast<uint32_t>(duration) != current.duration) {
    LK_LOG_AS(kFunction, LK_LOG_INFO, "%s duration unmatch(%u != %u)", current.clipName.c_str(),
              static_cast<unsigned>(duration), static_cast<unsigned>(current.duration));
    return false;
  }
  CShot shot;
  if (camlink::host::ManagerFindShot(manager, shot, clip) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_INFO, "Can't find shot %s", current.clipName.c_str());
    return false;
  }
  if (!WalkShot(shot, reader, current, slaveTotal)) {
    LK_LOG_AS(kFunction, LK_LOG_WARN, "Can't find clip(%s)", current.clipName.c_str());
    return false;
  }
  shots.push_back(shot);
  return true;
}

}  // namespace

int CLinkMgr::GetSlaveShotList(CShotManager* manager, q7_middle_clip_manager::CRoot** roots,
                               std::vector<CShot>* shots, LK_CMD_TYPE type) {
  if (Role() != LK_MACHINE_3D_SLAVE || manager == nullptr || roots == nullptr ||
      shots == nullptr || roots[0] == nullptr || roots[1] == nullptr) {
    LK_LOG(LK_LOG_ERROR, "Invalid Argument");
    return -1;
  }
  std::string path;
  uint32_t masterTotal = kNoTotal;
  uint32_t slaveTotal = 0;
  bool stop = false;
  try {
    camlink::LineReader reader;
    if (!camlink::OpenCmdFileToRead(reader, type, path, __func__)) return -1;
    LK_LOG(LK_LOG_INFO, "GetSlaveShotList START");
    PlayClipInfo current = PlayClipInfo();
    std::string line;
    while (!stop && reader.Next(line)) {
      if (camlink::StartsWith(line, "[CMD]") || line.empty()) continue;
      // A malformed line may hide listed clips behind it, even after the
      // total line: the list cannot be whole.
      if (!camlink::ParseClipLine(line, current)) {
        LK_LOG(LK_LOG_WARN, "Invalid line(%s)", line.c_str());
        stop = true;
        break;
      }
      if (current.clipName == camlink::kTotalName) {
        masterTotal = current.duration;
        continue;
      }
      LogCheck(current);
      stop = !PairRun(*manager, roots, reader, current, slaveTotal, *shots);
    }
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_INFO, "%s Read Err", path.c_str());
    stop = true;
  }
  if (slaveTotal != masterTotal) {
    LK_LOG(LK_LOG_WARN, "Invalid Dur(Master:%d Slave:%d)", static_cast<int>(masterTotal),
           static_cast<int>(slaveTotal));
    return -1;
  }
  if (stop || masterTotal == kNoTotal) {
    LK_LOG(LK_LOG_WARN, "Create ShotList Err");
    return -1;
  }
  LK_LOG(LK_LOG_INFO, "GetSlaveShotList END(%d)", static_cast<int>(shots->size()));
  return 0;
}
