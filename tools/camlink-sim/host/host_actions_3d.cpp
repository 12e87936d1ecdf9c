// Host actions of 3D clip pairing: the master publishes its right-eye clips
// and mirrors deletes and salvages; the slave pairs, checks and carries them
// out on its own cards.

#include <stdint.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "host/camera_host.h"

namespace camsim {
namespace {

std::string ClipName(CClip& clip) {
  std::string name;
  return clip.GetName(name) == 0 ? name : "?";
}

unsigned long ClipSlot(CClip& clip) {
  unsigned long slot = 0xFFFFFFFFUL;
  clip.GetSlotNumber(slot);
  return slot;
}

}  // namespace

void CameraHost::Register3DActions() {
  Add("PublishPlayList", [this](const Args&) {
    std::vector<CShot*> shots = m_library.AllShots();
    bool same = false;
    int result = m_mgr.SetMasterClipList(&shots, same);
    return Reply("SetMasterClipList(" + std::to_string(shots.size()) + " shots)", result)
        .Set("same", same);
  });

  Add("PairShots", [this](const Args&) {
    std::vector<CShot> paired;
    int result = m_mgr.GetSlaveShotList(&m_library.Shots(), m_library.Roots(), &paired, LK_CMD_PL);
    std::string names;
    for (const CShot& shot : paired) names += (names.empty() ? "" : ", ") + CameraLibrary::ShotName(shot);
    return Reply("GetSlaveShotList(Cmd_PL)", result)
        .Set("count", paired.size())
        .Set("shots", names);
  });

  // PublishClip SHOT: the last right-eye clip of the master's shot SHOT.
  Add("PublishClip", [this](const Args& a) {
    hostsim::SimShot* shot = m_library.Shot(a.ULong(0));
    if (shot == nullptr) throw std::invalid_argument("no such shot");
    return Reply("SetMasterClip(Cmd_ChkClip, shot " + a.Text(0) + ")",
                 m_mgr.SetMasterClip(LK_CMD_CHKCLIP, shot));
  });

  // CheckClip SHOT: does the slave's shot SHOT end with the published clip?
  Add("CheckClip", [this](const Args& a) {
    hostsim::SimShot* shot = m_library.Shot(a.ULong(0));
    if (shot == nullptr) throw std::invalid_argument("no such shot");
    return Reply("ChkSlaveClip(" + CameraLibrary::ShotName(*shot) + ")", m_mgr.ChkSlaveClip(shot));
  });

  // DeleteClip NAME PARAM: the master deletes a right-eye clip it sees on
  // the slave's card.
  Add("DeleteClip", [this](const Args& a) {
    hostsim::SimClip* body = m_library.SlaveClipSeenByMaster(a.Text(0));
    if (body == nullptr) throw std::invalid_argument("no right-eye clip " + a.Text(0));
    CClip clip;
    body->GetClip(clip);
    LK_CMD_PARAM_TYPE param = static_cast<LK_CMD_PARAM_TYPE>(a.IntIn(1, INT32_MIN, INT32_MAX));
    return Reply("SetDelClip(" + a.Text(0) + " in slot " + std::to_string(ClipSlot(clip)) +
                     ", param " + a.Text(1) + ")",
                 m_mgr.SetDelClip(&clip, param));
  });

  // ForgetClip NAME: the master's host, once the slave confirmed the delete,
  // drops the clip from its library.
  Add("ForgetClip", [this](const Args& a) {
    // Only the 3D master sees the slave's clips; other roles have none to forget.
    if (!m_link.IsMaster()) throw std::invalid_argument("only the 3D master forgets a right-eye clip");
    return Reply("host removes " + a.Text(0) + " from its 3D shots",
                 m_library.ForgetRightEyeClip(a.Text(0)) ? 0 : -1);
  });

  Add("FindDeletedClip", [this](const Args&) {
    CClip found;
    LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
    int result = m_mgr.GetSlaveDelClip(m_library.Roots(), found, param);
    Record reply = Reply("GetSlaveDelClip()", result).Set("param", static_cast<int>(param));
    if (result == 0) {
      unsigned long duration = 0;
      found.GetDuration(duration);
      reply.Set("clip", ClipName(found)).Set("slot", ClipSlot(found)).Set("duration", duration);
      std::lock_guard<std::mutex> lock(m_mutex);
      m_foundForDelete = found;
    }
    return reply;
  });

  // The slave's host deletes the clip the delete command named.
  Add("EraseClip", [this](const Args&) {
    CClip clip;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      clip = m_foundForDelete;
    }
    std::string name = ClipName(clip);
    unsigned long slot = ClipSlot(clip);
    if (slot > 1) throw std::invalid_argument("no clip found for deletion");
    hostsim::SimCard& card = m_library.OwnCard(slot);
    bool erased = card.DeleteClip(name);
    return Reply("host deletes " + name + " from card " + std::to_string(slot), erased ? 0 : -1)
        .Set("stillOnCard", card.Clip(name) != nullptr)
        .Set("clipsOnCard", card.ClipCount());
  });

  // SalvageClips VALUE PARAM NAME...: the right-eye clips to salvage.
  Add("SalvageClips", [this](const Args& a) {
    std::vector<std::pair<unsigned long, std::string>> clips;
    std::string listed;
    for (size_t i = 2; i < a.Count(); ++i) {
      hostsim::SimClip* body = m_library.SlaveClipSeenByMaster(a.Text(i));
      if (body == nullptr) throw std::invalid_argument("no right-eye clip " + a.Text(i));
      clips.emplace_back(body->Slot(), body->Name());
      listed += (listed.empty() ? "" : " ") + std::to_string(body->Slot()) + ":" + body->Name();
    }
    int result = m_mgr.SetSalvageClip(&clips, a.ULong(0),
                                      static_cast<LK_CMD_PARAM_TYPE>(a.IntIn(1, INT32_MIN, INT32_MAX)));
    return Reply("SetSalvageClip([" + listed + "], " + a.Text(0) + ", param " + a.Text(1) + ")", result);
  });

  // The slave reads the salvage command and finds each clip on its cards.
  Add("FindSalvagedClips", [this](const Args&) {
    std::vector<std::pair<unsigned long, std::string>> clips;
    unsigned long value = 0;
    LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
    int result = m_mgr.GetSlaveSalvageClip(clips, value, param);
    std::string listed;
    int found = 0;
    for (auto& clip : clips) {
      listed += (listed.empty() ? "" : " ") + std::to_string(clip.first) + ":" + clip.second;
      CClip onCard;
      if (clip.first <= 1 && m_mgr.SearchClip(m_library.Roots(), onCard, clip.first, clip.second,
                                              0xFFFFFFFFUL)) {
        ++found;
      }
    }
    return Reply("GetSlaveSalvageClip() and SearchClip for each", result)
        .Set("value", value)
        .Set("param", static_cast<int>(param))
        .Set("clips", listed)
        .Set("foundOnCards", found);
  });
}

}  // namespace camsim
