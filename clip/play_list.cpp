// The 3D master's publication of its right-eye clips: one shot's last clip,
// or the whole play list with the copy that tells whether it changed.

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "camlink/link_mgr.h"
#include "clip/clip_list_file.h"
#include "clip/cmd_file.h"
#include "clip/publication_turn.h"
#include "command/cmd_file_writer.h"
#include "command/sealed_write.h"
#include "port/host_adapters.h"
#include "link/log.h"
#include "link/mutex_lock.h"
#include "link/play_list_epoch.h"

namespace {

bool SameEntry(const PlayClipInfo& a, const PlayClipInfo& b) {
  return a.slotNo == b.slotNo && a.clipName == b.clipName && a.duration == b.duration;
}

// The last right-eye clip of `shot`, in the slave's numbering. -1 after
// logging why, on SetMasterClip's behalf.
int LastRightClip(CShot& shot, PlayClipInfo& info) {
  camlink::host::Pair3D* pair = camlink::host::ShotPair(shot);
  if (pair == nullptr) return -1;
  q7_middle_clip_manager::CClipIterator clips;
  if (camlink::host::PairRightClips(*pair, clips) != 0) {
    LK_LOG_AS("SetMasterClip", LK_LOG_ERROR, "GetRightClipList() Err");
    return -1;
  }
  IClip* last = camlink::host::ListLast(clips);
  CClip clip;
  if (last == nullptr || camlink::host::HandleFill(*last, clip) != 0) {
    LK_LOG_AS("SetMasterClip", LK_LOG_ERROR, "clipIt.Current() Err");
    return -1;
  }
  unsigned long duration = 0;
  unsigned long slot = 0;
  std::string name;
  if (camlink::ReadClipInfo(clip, duration, slot, name) != 0) {
    // All three again, so the log shows each result.
    int durationResult = clip.GetDuration(duration);
    int slotResult = clip.GetSlotNumber(slot);
    int nameResult = clip.GetName(name);
    LK_LOG_AS("SetMasterClip", LK_LOG_ERROR, "GetClipInfo(%d,%d,%d) Err", durationResult,
              slotResult, nameResult);
    return -1;
  }
  info.slotNo = camlink::ToSlaveSlot(slot);
  info.clipName = name;
  info.duration = static_cast<uint32_t>(duration);
  LK_LOG_AS("SetMasterClip", LK_LOG_TRACE, "ClipInfo(%d:%s:%d)", static_cast<int>(info.slotNo),
            info.clipName.c_str(), static_cast<int>(info.duration));
  return 0;
}

// One right-eye clip as published. Queries that fail leave values the slave
// refuses (slot all ones, which no slave card has; no name), so a clip that
// could not be read never pairs by accident.
PlayClipInfo PublishedClip(IClip* listed) {
  CClip clip;
  if (listed != nullptr) camlink::host::HandleFill(*listed, clip);
  unsigned long duration = 0;
  unsigned long slot = 0;
  std::string name;
  clip.GetDuration(duration);
  bool slotKnown = clip.GetSlotNumber(slot) == 0;
  clip.GetName(name);
  PlayClipInfo info;
  info.slotNo = slotKnown ? camlink::ToSlaveSlot(slot) : 0xFFFFFFFFU;
  info.clipName = name;
  info.duration = static_cast<uint32_t>(duration);
  return info;
}

}  // namespace

int CLinkMgr::SetMasterClip(LK_CMD_TYPE type, CShot* shot) {
  if (Role() != LK_MACHINE_3D_MASTER || shot == nullptr) return -1;
  try {
    camlink::FileWriter writer;
    if (!camlink::OpenCmdFileToWrite(writer, type, __func__)) return -1;
    std::string content = camlink::CmdLine(type);
    PlayClipInfo clip;
    int result = LastRightClip(*shot, clip);
    if (result == 0) {
      camlink::AppendClipLine(content, clip);
      camlink::AppendTotalLine(content, clip.duration);
    }
    // On failure the file keeps only its "[CMD]" line.
    if (!camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand, __func__)) {
      LK_LOG(LK_LOG_ERROR, "Write Err");
      return -1;
    }
    return result;
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_ERROR, "Write Err");
    return -1;
  }
}

int CLinkMgr::SetMasterClipList(std::vector<CShot*>* shots, bool& same) {
  same = false;
  if (Role() != LK_MACHINE_3D_MASTER || shots == nullptr) return -1;
  try {
    // One publication at a time: the next one waits for its turn, however
    // long this one's walk of the clip library takes, and then goes on. The
    // walk and the wait for the file's lock run outside the queue mutex, so
    // a slow clip library or a transport holding the file stalls only
    // publications.
    camlink::PublicationTurn turn;
    uint32_t epoch;
    {
      camlink::MutexLock lock(&m_queueMutex);
      epoch = camlink::PlayListEpoch();
    }
    std::string content = camlink::CmdLine(LK_CMD_PL);
    std::vector<PlayClipInfo> published;
    uint32_t total = 0;
    for (CShot* shot : *shots) {
      camlink::host::Pair3D* pair = shot != nullptr ? camlink::host::ShotPair(*shot) : nullptr;
      if (pair == nullptr) continue;
      q7_middle_clip_manager::CClipIterator clips;
      camlink::host::PairRightClips(*pair, clips);
      for (camlink::host::ListFirst(clips); !camlink::host::ListAtEnd(clips);
           camlink::host::ListNext(clips)) {
        PlayClipInfo clip = PublishedClip(camlink::host::ListCurrent(clips));
        LK_LOG(LK_LOG_TRACE, "Add PlayList(%d:%s:%d)", static_cast<int>(clip.slotNo),
               clip.clipName.c_str(), static_cast<int>(clip.duration));
        camlink::AppendClipLine(content, clip);
        published.push_back(clip);
        total += clip.duration;
      }
    }
    camlink::AppendTotalLine(content, total);

    camlink::FileWriter writer;
    camlink::TakeOutcome taken =
        camlink::TakeFileToWrite(camlink::CmdFilePath(LK_CMD_PL), __func__, writer);
    if (taken == camlink::TakeOutcome::kLockFailed) LK_LOG(LK_LOG_ERROR, "Write Err");
    if (taken != camlink::TakeOutcome::kTaken) return -1;
    camlink::MutexLock lock(&m_queueMutex);
    // A card event during the walk emptied the stored list: this list is
    // written but not stored, so the next publication reports a change too.
    bool current = camlink::PlayListEpoch() == epoch;
    bool unchanged = current && !published.empty() && published.size() == m_playList.size() &&
                     std::equal(published.begin(), published.end(), m_playList.begin(), SameEntry);
    // The copy follows only a list that reached the file, so a failed write
    // is published again on the next call. The file is locked already: the
    // write waits for nobody.
    if (!camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand, __func__)) {
      LK_LOG(LK_LOG_ERROR, "Write Err");
      return -1;
    }
    same = unchanged;
    if (!same && current) m_playList.swap(published);
    LK_LOG(LK_LOG_INFO, "SetMasterClipList(%d)", static_cast<int>(shots->size()));
    return 0;
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_ERROR, "Write Err");
    same = false;
    return -1;
  }
}

void CLinkMgr::ClearPlayList() {
  camlink::MutexLock lock(&m_queueMutex);
  m_playList.clear();
  camlink::NextPlayListEpoch();
}
