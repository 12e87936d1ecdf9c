// The card tables: the last card information and status the host reported
// for each own slot, and the change detection that sends them to the other
// camera. The card mutex is held from the comparison to the end of the write,
// so the tables and the file sent always agree; the file itself is taken
// before the card mutex, so no mutex is held over the wait for its lock.

#include <string.h>

#include <exception>
#include <string>

#include "camlink/link_mgr.h"
#include "card/card_slots.h"
#include "command/answer_file.h"
#include "command/cmd_file_writer.h"
#include "command/cmd_names.h"
#include "command/file_writer.h"
#include "command/sealed_write.h"
#include "link/log.h"
#include "link/mutex_lock.h"

using camlink::MutexLock;

namespace {

// Records compare byte for byte: the host zeroes them before filling them.
bool SameInfo(const _CARD_INFO& a, const _CARD_INFO& b) {
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the host zeroes records first
  return memcmp(&a, &b, sizeof a) == 0;
}

bool SameStatus(const _CARD_STATUS& a, const _CARD_STATUS& b) {
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the host zeroes records first
  return memcmp(&a, &b, sizeof a) == 0;
}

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

namespace {

// The file a card change is sent in, opened and locked before the card mutex
// is taken: a transport that holds it past the bound fails this change only,
// and no other card or queue user waits meanwhile. Logged under `function`.
bool TakeMasterCardFile(LK_CMD_TYPE type, const char* function, camlink::FileWriter& writer) {
  camlink::TakeOutcome taken =
      camlink::TakeFileToWrite(camlink::CmdFilePath(type), function, writer);
  if (taken == camlink::TakeOutcome::kLockFailed) LK_LOG_AS(function, LK_LOG_ERROR, "Write Err");
  return taken == camlink::TakeOutcome::kTaken;
}

bool TakeSlaveCardFile(LK_CMD_TYPE type, camlink::FileWriter& writer) {
  LK_LOG_AS("CreateRespFile", LK_LOG_TRACE, "CreateRespFile(Cmd:%s)", camlink::CmdName(type));
  return camlink::TakeAnswerFile(type, writer, 0);
}

// The master's notification file: "[CMD]" line, the text, and an empty line
// that ends the content for the readers. A text cut short by a lack of memory
// is not sent: the other camera would take a half block for the whole card.
int SendMasterCardFile(camlink::FileWriter& writer, LK_CMD_TYPE type, const std::string& text,
                       bool whole, const char* function) {
  if (!whole) return -1;
  try {
    std::string content = "[CMD] ";
    content += camlink::CmdName(type);
    content += '\n';
    content += text;
    content += '\n';
    if (camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand, function)) return 0;
  } catch (const std::exception&) {
  }
  LK_LOG_AS(function, LK_LOG_ERROR, "Write Err");
  return -1;
}

// The slave's answer to a card request, in the taken completion file.
int SendSlaveCardFile(camlink::FileWriter& writer, LK_CMD_TYPE type, const std::string& text,
                      bool whole) {
  if (!whole) return -1;
  try {
    bool written =
        camlink::WriteAnswer(writer, camlink::AnswerContent(type, 0, LK_NO_RESPSUB, &text));
    if (type == LK_CMD_Q7INF) {
      LK_LOG_AS("CreateRespFile", LK_LOG_INFO, "CreateRespFile(Cmd:%s)", camlink::CmdName(type));
    }
    return written ? 0 : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

// One slot's records, kept to be put back.
struct SlotRecords {
  _CARD_INFO info;
  _CARD_STATUS status;
  bool valid;
};

}  // namespace

// Each change is checked once before its file is taken, so that a report
// that changes nothing touches no file, and again once the file is the
// caller's and the card mutex held, since another thread may have stored the
// same record meanwhile. Lock order: the file's lock, the card mutex, the
// queue mutex.

int CLinkMgr::ChangeMasterCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status) {
  LK_LOG(LK_LOG_INFO, "iSlot = %d", slot);
  if (!CheckSlot(slot, __func__)) return -1;
  try {
    {
      MutexLock lock(&m_cardMutex);
      if (SameInfo(info, m_cardInfo[slot])) {
        LK_LOG(LK_LOG_INFO, "NOT Changed(%d)", slot);
        return -1;
      }
    }
    camlink::FileWriter writer;
    bool taken = TakeMasterCardFile(LK_NOTIFY_Q7INF, __func__, writer);
    MutexLock lock(&m_cardMutex);
    if (SameInfo(info, m_cardInfo[slot])) {
      LK_LOG(LK_LOG_INFO, "NOT Changed(%d)", slot);
      return -1;
    }
    // Stored even when the file cannot be sent: CreateMasterCardInfo sends the
    // tables again.
    memcpy(&m_cardInfo[slot], &info, sizeof info);
    memcpy(&m_cardStat[slot], &status, sizeof status);
    m_infoValidBits |= camlink::SlotBit(slot);
    if (!taken) return -1;
    bool whole = false;
    std::string text = BuildCardInfoText(&whole);
    return SendMasterCardFile(writer, LK_NOTIFY_Q7INF, text, whole, __func__);
  } catch (const std::exception&) {
    return -1;
  }
}

int CLinkMgr::ChangeMasterCardStat(int slot, _CARD_STATUS& status, bool force) {
  if (!CheckSlot(slot, __func__)) return -1;
  try {
    if (!force) {
      MutexLock lock(&m_cardMutex);
      if (SameStatus(status, m_cardStat[slot])) return -1;
    }
    camlink::FileWriter writer;
    bool taken = TakeMasterCardFile(LK_NOTIFY_Q7STAT, __func__, writer);
    MutexLock lock(&m_cardMutex);
    if (!force && SameStatus(status, m_cardStat[slot])) return -1;
    // Stored even when the file cannot be sent: a forced change sends it again.
    memcpy(&m_cardStat[slot], &status, sizeof status);
    if (!taken) return -1;
    bool whole = false;
    std::string text = BuildCardStatText(&whole);
    return SendMasterCardFile(writer, LK_NOTIFY_Q7STAT, text, whole, __func__);
  } catch (const std::exception&) {
    return -1;
  }
}

int CLinkMgr::CreateMasterCardInfo() {
  LK_LOG(LK_LOG_INFO, "Create Info File");
  try {
    camlink::FileWriter writer;
    if (!TakeMasterCardFile(LK_NOTIFY_Q7INF, __func__, writer)) return -1;
    MutexLock lock(&m_cardMutex);
    bool whole = false;
    std::string text = BuildCardInfoText(&whole);
    return SendMasterCardFile(writer, LK_NOTIFY_Q7INF, text, whole, __func__);
  } catch (const std::exception&) {
    return -1;
  }
}

// The slave answers in the completion file of its card request. The slave's
// information has no call that sends the tables again, so a change that
// could not be sent is not kept: the tables stay as they were, and the next
// report of the same record counts as a change and is sent. A status that
// could not be sent is kept, and a forced change sends it again. An answer
// written or not, the pending answer text of its type is stale.
int CLinkMgr::ChangeSlaveCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status) {
  LK_LOG(LK_LOG_INFO, "iSlot = %d", slot);
  if (!CheckSlot(slot, __func__)) return -1;
  try {
    camlink::FileWriter writer;
    bool slave = IsSlaveSide();
    bool taken = false;
    if (slave) {
      {
        MutexLock lock(&m_cardMutex);
        if (SameInfo(info, m_cardInfo[slot])) return -1;
      }
      if (!TakeSlaveCardFile(LK_CMD_Q7INF, writer)) return -1;
      taken = true;
    }
    int result = -1;
    {
      MutexLock lock(&m_cardMutex);
      if (SameInfo(info, m_cardInfo[slot])) return -1;
      SlotRecords before = {m_cardInfo[slot], m_cardStat[slot],
                            (m_infoValidBits & camlink::SlotBit(slot)) != 0};
      memcpy(&m_cardInfo[slot], &info, sizeof info);
      memcpy(&m_cardStat[slot], &status, sizeof status);
      m_infoValidBits |= camlink::SlotBit(slot);
      // Only a slave answers; elsewhere the record is kept and nothing is sent.
      if (taken) {
        bool whole = false;
        std::string text = BuildCardInfoText(&whole);
        result = SendSlaveCardFile(writer, LK_CMD_Q7INF, text, whole);
      }
      if (taken && result != 0) {
        memcpy(&m_cardInfo[slot], &before.info, sizeof before.info);
        memcpy(&m_cardStat[slot], &before.status, sizeof before.status);
        if (!before.valid) m_infoValidBits &= ~camlink::SlotBit(slot);
      }
      MutexLock queueLock(&m_queueMutex);
      m_infoAnswer.clear();
    }
    return result;
  } catch (const std::exception&) {
    return -1;
  }
}

int CLinkMgr::ChangeSlaveCardStat(int slot, _CARD_STATUS& status, bool force) {
  if (!CheckSlot(slot, __func__)) return -1;
  try {
    camlink::FileWriter writer;
    bool taken = false;
    if (!force) {
      MutexLock lock(&m_cardMutex);
      if (SameStatus(status, m_cardStat[slot])) return -1;
    }
    if (IsSlaveSide()) taken = TakeSlaveCardFile(LK_CMD_Q7STAT, writer);
    MutexLock lock(&m_cardMutex);
    if (!force && SameStatus(status, m_cardStat[slot])) return -1;
    memcpy(&m_cardStat[slot], &status, sizeof status);
    int result = -1;
    if (taken) {
      bool whole = false;
      std::string text = BuildCardStatText(&whole);
      result = SendSlaveCardFile(writer, LK_CMD_Q7STAT, text, whole);
    }
    MutexLock queueLock(&m_queueMutex);
    m_statAnswer.clear();
    return result;
  } catch (const std::exception&) {
    return -1;
  }
}
