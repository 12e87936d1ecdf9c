// Host actions of synchronized playback: shot information asked for and
// answered, the start decision, and seek positions.

#include <limits.h>
#include <stdio.h>

#include <stdexcept>

#include "host/camera_host.h"

namespace camsim {
namespace {

std::string TimecodeText(const unsigned char (&tc)[4]) {
  char text[16];
  snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x", tc[3] & 0x3F, tc[2] & 0x7F, tc[1] & 0x7F,
           tc[0] & 0x3F);
  return text;
}

// The shot's length as the clip library gives it: the sum of its clips.
unsigned long ShotLength(const CShot& shot) {
  q7_middle_clip_manager::CClipIterator clips;
  unsigned long total = 0;
  if (shot.GetClipList(clips) != 0) return 0;
  for (clips.First(); !clips.IsEnd(); clips.Next()) {
    CClip clip;
    unsigned long duration = 0;
    if (clips.Current()->GetClip(clip) == 0 && clip.GetDuration(duration) == 0) total += duration;
  }
  return total;
}

void DescribeShot(Record& reply, const SyncPbShotInfo& info) {
  reply.Set("start", TimecodeText(info.startTc))
      .Set("duration", info.duration)
      .Set("codec", info.codecNo)
      .Set("frameRate", info.frameRate)
      .Set("flag", info.frameRateFlag);
}

}  // namespace

void CameraHost::RegisterSyncActions() {
  // RequestShotInfo N: the master asks for the slave's shot N.
  Add("RequestShotInfo", [this](const Args& a) {
    int number = static_cast<int>(a.IntIn(0, INT_MIN, INT_MAX));
    return SendCommand(LK_CMD_SHOTINF, m_mgr.GetShotInfoParam(number), "SetCmdQueue(Cmd_ShotInf, GetShotInfoParam(" + a.Text(0) + "))");
  });

  Add("ReadShotRequest", [this](const Args&) {
    int number = -1;
    int result = m_mgr.GetSlaveShotInfo(number);
    if (result == 0) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requestedShot = number;
    }
    return Reply("GetSlaveShotInfo()", result).Set("shot", number);
  });

  // The slave answers with the shot it was asked for.
  Add("AnswerShotInfo", [this](const Args&) {
    int number;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      number = m_requestedShot;
    }
    hostsim::SimShot* shot = number > 0 ? m_library.Shot(static_cast<size_t>(number - 1)) : nullptr;
    if (shot == nullptr) throw std::invalid_argument("no shot " + std::to_string(number));
    SyncPbShotInfo info = SyncPbShotInfo();
    int infoResult = m_mgr.GetSyncPbShotInfo(*shot, info);
    info.duration = ShotLength(*shot);
    info.listNo = static_cast<unsigned long>(number);
    std::string call = "GetSyncPbShotInfo(" + CameraLibrary::ShotName(*shot) + ") = " +
                       std::to_string(infoResult) + ", SetResp(Cmd_ShotInf, GetShotInfo(...))";
    if (infoResult != 0) return Reply(call, infoResult);
    Record reply = Answer(LK_CMD_SHOTINF, m_mgr.GetShotInfo(info, number), call);
    DescribeShot(reply, info);
    return reply;
  });

  // CheckSyncPb SHOT POSITION: the master, at POSITION of its shot SHOT,
  // against the slave's shot as last answered.
  Add("CheckSyncPb", [this](const Args& a) {
    hostsim::SimShot* shot = m_library.Shot(a.ULong(0) - 1);
    if (shot == nullptr) throw std::invalid_argument("no shot " + a.Text(0));
    SyncPbShotInfo own = SyncPbShotInfo();
    int infoResult = m_mgr.GetSyncPbShotInfo(*shot, own);
    if (infoResult != 0) return Reply("GetSyncPbShotInfo(" + a.Text(0) + ")", infoResult);
    own.duration = ShotLength(*shot);
    own.listNo = a.ULong(0);
    SyncPbShotInfo slave;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_haveSlaveShot) throw std::invalid_argument("no shot information from the slave yet");
      slave = m_slaveShot;
    }
    unsigned long masterPos = a.ULong(1);
    unsigned long slaveOffset = 0xFFFFFFFFUL;  // stays so when the check leaves it alone
    int result = m_mgr.CheckSyncPb(own, masterPos, masterPos, slave, slaveOffset);
    Record reply = Reply("CheckSyncPb(" + CameraLibrary::ShotName(*shot) + " at " + a.Text(1) +
                             ", slave " + TimecodeText(slave.startTc) + ")",
                         result)
                       .Set("masterPos", masterPos);
    if (slaveOffset != 0xFFFFFFFFUL) reply.Set("slaveOffset", slaveOffset);
    return reply;
  });

  // WriteSeek FIRST SECOND [V1..V5]: with the five values, a from-to record travels too.
  Add("WriteSeek", [this](const Args& a) {
    FromToInfo fromTo = FromToInfo();
    bool withFromTo = a.Count() >= 7;
    if (withFromTo) {
      fromTo = FromToInfo{a.ULong(2), a.ULong(3), a.ULong(4), a.ULong(5), a.ULong(6)};
    }
    return Reply("SetMasterSeekPos(" + a.Text(0) + ", " + a.Text(1) +
                     (withFromTo ? ", from-to)" : ", none)"),
                 m_mgr.SetMasterSeekPos(a.ULong(0), a.ULong(1), withFromTo ? &fromTo : nullptr));
  });

  Add("ReadSeek", [this](const Args&) {
    unsigned long first = 0, second = 0;
    FromToInfo fromTo = FromToInfo();
    int result = m_mgr.GetSlaveSeekPos(first, second, &fromTo);
    return Reply("GetSlaveSeekPos()", result)
        .Set("first", first)
        .Set("second", second)
        .Set("fromTo", std::to_string(fromTo.value1) + " " + std::to_string(fromTo.value2) + " " +
                           std::to_string(fromTo.value3) + " " + std::to_string(fromTo.value4) +
                           " " + std::to_string(fromTo.value5));
  });

  // AnswerSeek NUMBER TOTAL CURRENT: where the slave stands.
  Add("AnswerSeek", [this](const Args& a) {
    std::string text = m_mgr.GetSeekInfo(static_cast<int>(a.IntIn(0, INT_MIN, INT_MAX)), a.ULong(1), a.ULong(2));
    return Answer(LK_CMD_SEEK, text,
                  "SetResp(Cmd_Seek, GetSeekInfo(" + a.Text(0) + ", " + a.Text(1) + ", " + a.Text(2) + "))");
  });
}

}  // namespace camsim
