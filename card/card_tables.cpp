// The card tables: the last card information and status the host reported
// for each own slot, and the change detection that sends them to the other
// camera. The card mutex is held from the comparison to the end of the write,
// so the tables and the file sent always agree.

#include <string.h>

#include <exception>
#include <string>

#include "camlink/link_mgr.h"
#include "card/card_slots.h"
#include "command/cmd_names.h"
#include "command/file_writer.h"
#include "command/seal.h"
#include "link/log.h"
#include "link/mutex_lock.h"

using camlink::MutexLock;

namespace {

// An invalid slot is reported under the operation's name and touches nothing.
bool CheckSlot(int slot, const char* function) {
  if (camlink::IsOwnSlot(slot)) return true;
  LK_LOG_AS(function, LK_LOG_WARN, "Invalid Slot(%d)", slot);
  return false;
}

}  // namespace

bool CLinkMgr::IsExistCard(unsigned int slot) {
  return slot < static_cast<unsigned int>(camlink::kCardSlots) && m_cardExist[slot].load();
}

int CLinkMgr::ClearCardInfo(int slot) {
  if (!CheckSlot(slot, __func__)) return -1;
  MutexLock lock(&m_cardMutex);
  m_infoValidBits &= ~camlink::SlotBit(slot);
  memset(&m_cardInfo[slot], 0, sizeof m_cardInfo[slot]);
  memset(&m_cardStat[slot], 0, sizeof m_cardStat[slot]);
  return 0;
}

int CLinkMgr::ResetCardStat(int slot) {
  if (!CheckSlot(slot, __func__)) return -1;
  MutexLock lock(&m_cardMutex);
  memset(&m_cardStat[slot], 0, sizeof m_cardStat[slot]);
  return 0;
}

// The master's notification file: "[CMD]" line, the text, and an empty line
// that ends the content for the readers. The caller holds the card mutex.
int CLinkMgr::WriteMasterCardFile(LK_CMD_TYPE type, const std::string& text,
                                  const char* function) {
  try {
    std::string path = camlink::CmdFilePath(type);
    camlink::FileWriter writer;
    if (!writer.Open(path)) {
      LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
      return -1;
    }
    std::string content = "[CMD] ";
    content += camlink::CmdName(type);
    content += '\n';
    content += text;
    content += '\n';
    content = camlink::Sealed(content, camlink::SealedFile::kCommand);
    if (writer.WriteAndClose(content)) return 0;
  } catch (const std::exception&) {
  }
  LK_LOG_AS(function, LK_LOG_ERROR, "Write Err");
  return -1;
}

// A text cut short by a lack of memory is not sent: the other camera would
// take a half block for the whole card. The caller holds the card mutex.
int CLinkMgr::SendMasterCardText(LK_CMD_TYPE type, const char* function) {
  bool whole = false;
  std::string text =
      type == LK_NOTIFY_Q7INF ? BuildCardInfoText(&whole) : BuildCardStatText(&whole);
  if (!whole) return -1;
  return WriteMasterCardFile(type, text, function);
}

int CLinkMgr::ChangeMasterCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status) {
  LK_LOG(LK_LOG_INFO, "iSlot = %d", slot);
  if (!CheckSlot(slot, __func__)) return -1;
  MutexLock lock(&m_cardMutex);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the host zeroes records first
  if (memcmp(&info, &m_cardInfo[slot], sizeof info) == 0) {
    LK_LOG(LK_LOG_INFO, "NOT Changed(%d)", slot);
    return -1;
  }
  memcpy(&m_cardInfo[slot], &info, sizeof info);
  memcpy(&m_cardStat[slot], &status, sizeof status);
  m_infoValidBits |= camlink::SlotBit(slot);
  return SendMasterCardText(LK_NOTIFY_Q7INF, __func__);
}

int CLinkMgr::ChangeMasterCardStat(int slot, _CARD_STATUS& status, bool force) {
  if (!CheckSlot(slot, __func__)) return -1;
  MutexLock lock(&m_cardMutex);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the host zeroes records first
  if (!force && memcmp(&status, &m_cardStat[slot], sizeof status) == 0) return -1;
  memcpy(&m_cardStat[slot], &status, sizeof status);
  return SendMasterCardText(LK_NOTIFY_Q7STAT, __func__);
}

int CLinkMgr::CreateMasterCardInfo() {
  LK_LOG(LK_LOG_INFO, "Create Info File");
  MutexLock lock(&m_cardMutex);
  return SendMasterCardText(LK_NOTIFY_Q7INF, __func__);
}

// The slave answers through the completion-file writer, which takes the queue
// mutex: card mutex first, then the queue mutex. An answer written makes the
// pending answer text of its type stale.
int CLinkMgr::SendSlaveCardText(LK_CMD_TYPE type) {
  int result = -1;
  try {
    bool whole = false;
    std::string text =
        type == LK_CMD_Q7INF ? BuildCardInfoText(&whole) : BuildCardStatText(&whole);
    if (whole) {
      LinkQueue q = LinkQueue();
      q.type = type;
      result = CreateRespFile(q, text);
    }
  } catch (const std::exception&) {
    result = -1;
  }
  MutexLock lock(&m_queueMutex);
  (type == LK_CMD_Q7INF ? m_infoAnswer : m_statAnswer).clear();
  return result;
}

int CLinkMgr::ChangeSlaveCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status) {
  LK_LOG(LK_LOG_INFO, "iSlot = %d", slot);
  if (!CheckSlot(slot, __func__)) return -1;
  MutexLock lock(&m_cardMutex);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the host zeroes records first
  if (memcmp(&info, &m_cardInfo[slot], sizeof info) == 0) return -1;
  memcpy(&m_cardInfo[slot], &info, sizeof info);
  memcpy(&m_cardStat[slot], &status, sizeof status);
  m_infoValidBits |= camlink::SlotBit(slot);
  return SendSlaveCardText(LK_CMD_Q7INF);
}

int CLinkMgr::ChangeSlaveCardStat(int slot, _CARD_STATUS& status, bool force) {
  if (!CheckSlot(slot, __func__)) return -1;
  MutexLock lock(&m_cardMutex);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the host zeroes records first
  if (!force && memcmp(&status, &m_cardStat[slot], sizeof status) == 0) return -1;
  memcpy(&m_cardStat[slot], &status, sizeof status);
  return SendSlaveCardText(LK_CMD_Q7STAT);
}
