// Host actions on cards: reporting the camera's own cards to the link, and
// the slot queue of card loads and ejects.

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <stdexcept>

#include "host/camera_host.h"
#include "host/recording.h"

namespace camsim {
namespace {

// The made-up cards exist for slots 0 to 3 and versions A to Z; other numbers
// (they may come from another machine) would overflow their sizes and names.
void MakeCardFromArgs(bool master, const Args& a, _CARD_INFO& info, _CARD_STATUS& status) {
  long slot = a.Int(0), version = a.Int(1);
  if (slot < 0 || slot > 3) throw std::invalid_argument("no card slot " + a.Text(0));
  if (version < 0 || version > 25) throw std::invalid_argument("no card version " + a.Text(1));
  MakeCard(master, static_cast<int>(slot), static_cast<int>(version), info, status);
}

}  // namespace

void CameraHost::RegisterCardActions() {
  // ReportCardInfo SLOT VERSION: the card in SLOT is the table's card VERSION.
  Add("ReportCardInfo", [this](const Args& a) {
    int slot = static_cast<int>(a.IntIn(0, 0, 3));
    _CARD_INFO info;
    _CARD_STATUS status;
    MakeCardFromArgs(IsMasterSide(), a, info, status);
    bool master = IsMasterSide();
    int result = master ? m_mgr.ChangeMasterCardInfo(slot, info, status)
                        : m_mgr.ChangeSlaveCardInfo(slot, info, status);
    if (result == 0 && slot >= 0 && slot < 2) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_ownVersion[slot] = static_cast<int>(a.Int(1));
    }
    Record reply = Reply(std::string(master ? "ChangeMasterCardInfo(" : "ChangeSlaveCardInfo(") +
                             std::to_string(slot) + ", " + info.cardId + ")",
                         result);
    if (result == 0) CarryInto(reply, master ? "N_Q7Inf" : "Cmd_Q7Inf.cmp");
    return reply;
  });

  // ReportCardStat SLOT VERSION FORCE [FREE]: the card's status, with the
  // free amount changed when FREE is given.
  Add("ReportCardStat", [this](const Args& a) {
    int slot = static_cast<int>(a.IntIn(0, 0, 3));
    _CARD_INFO info;
    _CARD_STATUS status;
    MakeCardFromArgs(IsMasterSide(), a, info, status);
    bool force = a.IntIn(2, 0, 1) != 0;
    if (a.Count() > 3) status.rtFree = static_cast<int32_t>(a.IntIn(3, INT32_MIN, INT32_MAX));
    bool master = IsMasterSide();
    int result = master ? m_mgr.ChangeMasterCardStat(slot, status, force)
                        : m_mgr.ChangeSlaveCardStat(slot, status, force);
    Record reply = Reply(std::string(master ? "ChangeMasterCardStat(" : "ChangeSlaveCardStat(") +
                             std::to_string(slot) + ", free " + std::to_string(status.rtFree) +
                             (force ? ", forced)" : ")"),
                         result);
    if (result == 0) CarryInto(reply, master ? "N_Q7Stat" : "Cmd_Q7Stat.cmp");
    return reply;
  });

  Add("ClearCard", [this](const Args& a) {
    int slot = static_cast<int>(a.IntIn(0, INT_MIN, INT_MAX));
    return Reply("ClearCardInfo(" + std::to_string(slot) + ")", m_mgr.ClearCardInfo(slot));
  });

  Add("SendCardTables", [this](const Args&) {
    int result = m_mgr.CreateMasterCardInfo();
    Record reply = Reply("CreateMasterCardInfo()", result);
    if (result == 0) CarryInto(reply, "N_Q7Inf");
    return reply;
  });

  // CardEvent SLOT KIND [CARDID]: KIND 1 a load, 0 an eject.
  Add("CardEvent", [this](const Args& a) {
    unsigned char slot = static_cast<unsigned char>(a.ULongUpTo(0, UCHAR_MAX));
    unsigned short kind = static_cast<unsigned short>(a.ULongUpTo(1, USHRT_MAX));
    std::string id = a.Count() > 2 ? a.Text(2) : "";
    int result = m_mgr.SetSlotQueue(slot, kind, a.Count() > 2 ? &id[0] : nullptr);
    return Reply("SetSlotQueue(" + std::to_string(slot) + (kind == 1 ? ", load" : ", eject") +
                     (id.empty() ? "" : ", " + id) + ")",
                 result)
        .Set("pending", m_mgr.IsSlotQueue(true));
  });

  Add("TakeCardEvent", [this](const Args&) {
    SlotLoadOrEject event = SlotLoadOrEject();
    int result = m_mgr.GetSlotQueue(event);
    Record reply = Reply("GetSlotQueue()", result);
    if (result == 0) {
      reply.Set("slot", static_cast<int>(event.slotNo))
          .Set("kind", event.kind == 1 ? "load" : "eject")
          .Set("present", m_mgr.IsExistCard(event.slotNo));
      if (event.kind == 1) {
        reply.Set("cardId", std::string(event.cardId, strnlen(event.cardId, sizeof(event.cardId))));
      }
    }
    return reply.Set("pending", m_mgr.IsSlotQueue(true));
  });
}

}  // namespace camsim
