// The slave host serving commands by itself, as a camera application does
// when the link runs unattended: each command that RequestCmd took in is
// read, carried out and answered at once. A delete or a salvage is carried
// out once: the master retries one whose answer it never saw, and the link
// may bring a command twice, so a repeat is answered with the result it had.

#include <string.h>

#include "host/camera_host.h"
#include "host/recording.h"

namespace camsim {
namespace {

// Deletes and salvages remembered at most: the commands come from another
// camera, and each salvage names clips of its own choosing.
const size_t kMaxRemembered = 4096;

std::string ClipNameOf(CClip& clip) {
  std::string name;
  return clip.GetName(name) == 0 ? name : "?";
}

}  // namespace

void CameraHost::AnswerInto(Record& reaction, LK_CMD_TYPE type, int resp, unsigned long respSub) {
  int result = m_link.SetResp(type, resp, respSub);
  reaction.Set("answer", result).Set("resp", resp).Set("respSub", respSub);
  if (result == 0) CarryInto(reaction, TypeName(type) + ".cmp");
}

void CameraHost::AnswerTextInto(Record& reaction, LK_CMD_TYPE type, const std::string& text) {
  int result = m_link.SetResp(type, text);
  reaction.Set("answer", result).Set("resp", 0).Set("respSub", LK_NO_RESPSUB);
  if (result == 0) CarryInto(reaction, TypeName(type) + ".cmp");
}

void CameraHost::ServeDelete(Record& reaction) {
  CClip found;
  LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
  int result = m_mgr.GetSlaveDelClip(m_library.Roots(), found, param);
  reaction.Set("read", result);
  if (result != 0) {
    AnswerInto(reaction, LK_CMD_DEL, -1, LK_NO_RESPSUB);
    return;
  }
  unsigned long slot = 0xFFFFFFFFUL;
  found.GetSlotNumber(slot);
  std::string clip = std::to_string(slot) + ":" + ClipNameOf(found);
  std::string key = "delete " + clip;
  int carriedOut;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The host's delete: the clip is marked gone. The in-memory card keeps
    // it, so that later rounds of the run can delete it again.
    if (m_done.count(key) == 0 && m_done.size() < kMaxRemembered) {
      m_done[key] = 0;
      ++m_carriedOut[key];
    }
    carriedOut = m_carriedOut.count(key) != 0 ? m_carriedOut[key] : 1;
  }
  reaction.Set("clip", clip).Set("param", static_cast<int>(param)).Set("carriedOut", carriedOut);
  AnswerInto(reaction, LK_CMD_DEL, 0, LK_NO_RESPSUB);
}

void CameraHost::ServeSalvage(Record& reaction) {
  std::vector<std::pair<unsigned long, std::string>> clips;
  unsigned long value = 0;
  LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
  int result = m_mgr.GetSlaveSalvageClip(clips, value, param);
  reaction.Set("read", result);
  if (result != 0) {
    AnswerInto(reaction, LK_CMD_SVG, -1, LK_NO_RESPSUB);
    return;
  }
  std::string listed;
  int found = 0;
  for (auto& clip : clips) {
    listed += (listed.empty() ? "" : " ") + std::to_string(clip.first) + ":" + clip.second;
    CClip onCard;
    if (clip.first <= 1 &&
        m_mgr.SearchClip(m_library.Roots(), onCard, clip.first, clip.second, 0xFFFFFFFFUL)) {
      ++found;
    }
  }
  std::string key = "salvage " + std::to_string(value) + " " + listed;
  int carriedOut;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_done.count(key) == 0 && m_done.size() < kMaxRemembered) {
      m_done[key] = found;
      ++m_carriedOut[key];
    }
    if (m_done.count(key) != 0) found = m_done[key];
    carriedOut = m_carriedOut.count(key) != 0 ? m_carriedOut[key] : 1;
  }
  reaction.Set("clips", listed).Set("value", value).Set("param", static_cast<int>(param))
      .Set("carriedOut", carriedOut);
  AnswerInto(reaction, LK_CMD_SVG, 0, static_cast<unsigned long>(found));
}

void CameraHost::ServeAnswer(LK_CMD_TYPE type, Record& reaction) {
  unsigned long served;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    served = ++m_served;
  }
  switch (type) {
    case LK_CMD_SEEK: {
      unsigned long first = 0, second = 0;
      FromToInfo fromTo = FromToInfo();
      int result = m_mgr.GetSlaveSeekPos(first, second, &fromTo);
      reaction.Set("read", result).Set("first", first).Set("second", second);
      if (result != 0) {
        AnswerInto(reaction, type, -1, LK_NO_RESPSUB);
        return;
      }
      // Where the slave stands: its shot is twice as long as the position asked.
      unsigned long total = second * 2 + 1;
      reaction.Set("total", total).Set("current", second);
      AnswerTextInto(reaction, type, m_mgr.GetSeekInfo(static_cast<int>(first), total, second));
      return;
    }
    case LK_CMD_SHOTINF: {
      int number = -1;
      int result = m_mgr.GetSlaveShotInfo(number);
      reaction.Set("read", result).Set("shot", number);
      if (result != 0) {
        AnswerInto(reaction, type, -1, LK_NO_RESPSUB);
        return;
      }
      SyncPbShotInfo info = SyncPbShotInfo();
      unsigned long n = static_cast<unsigned long>(number);
      unsigned long frames = n % 25;  // binary-coded decimal, as timecodes are
      info.startTc[0] = static_cast<unsigned char>(((frames / 10) << 4) | (frames % 10));
      info.startTc[3] = 1;
      info.duration = 100 + n * 7;
      info.codecNo = n % 15;
      info.frameRate = kSyncFrameRate;
      info.listNo = n;
      reaction.Set("duration", info.duration).Set("codec", info.codecNo)
          .Set("frameRate", info.frameRate).Set("listNo", info.listNo);
      AnswerTextInto(reaction, type, m_mgr.GetShotInfo(info, number));
      return;
    }
    case LK_CMD_PL: {
      std::vector<CShot> paired;
      int result = m_mgr.GetSlaveShotList(&m_library.Shots(), m_library.Roots(), &paired, LK_CMD_PL);
      std::string names;
      for (const CShot& shot : paired) names += (names.empty() ? "" : ", ") + CameraLibrary::ShotName(shot);
      reaction.Set("read", result).Set("count", paired.size()).Set("shots", names);
      AnswerInto(reaction, type, result == 0 ? 0 : -1, paired.size());
      return;
    }
    case LK_CMD_CHKCLIP: {
      // Which of the slave's shots ends with the master's clip.
      int matched = -1;
      for (size_t i = 0; i < m_library.ShotCount(); ++i) {
        if (m_mgr.ChkSlaveClip(m_library.Shot(i)) == 0) {
          matched = static_cast<int>(i);
          break;
        }
      }
      reaction.Set("read", matched >= 0 ? 0 : -1).Set("matched", matched);
      AnswerInto(reaction, type, matched >= 0 ? 0 : -1,
                 matched >= 0 ? static_cast<unsigned long>(matched) : LK_NO_RESPSUB);
      return;
    }
    case LK_CMD_Q7STAT: {
      // The answer is the slave's card status, sent again, forced; its free
      // amount tells this answer from the ones before.
      int slot = static_cast<int>(served % 2);
      _CARD_INFO info;
      _CARD_STATUS status;
      int version;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        version = m_ownVersion[slot];
      }
      MakeCard(false, slot, version, info, status);
      status.rtFree = static_cast<int32_t>(1000 + served % 100000);
      int result = m_mgr.ChangeSlaveCardStat(slot, status, true);
      reaction.Set("answer", result).Set("slot", slot).Set("free", status.rtFree).Set("resp", 0)
          .Set("respSub", LK_NO_RESPSUB);
      if (result == 0) CarryInto(reaction, "Cmd_Q7Stat.cmp");
      return;
    }
    default:
      // Format, check sum, service log: done; the sub-result counts them.
      AnswerInto(reaction, type, 0, served);
      return;
  }
}

void CameraHost::ServeCommand(LK_CMD_TYPE type, Record& reaction) {
  if (type == LK_CMD_DEL) {
    ServeDelete(reaction);
  } else if (type == LK_CMD_SVG) {
    ServeSalvage(reaction);
  } else {
    ServeAnswer(type, reaction);
  }
}

}  // namespace camsim
