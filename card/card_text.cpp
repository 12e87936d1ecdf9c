// The card-info and card-status texts built from the manager's own tables.
// Each valid slot gives one block, introduced by its "[PARAM]" line.

#include <string.h>

#include <exception>
#include <string>

#include "camlink/link_mgr.h"
#include "card/card_slots.h"
#include "command/numbers.h"
#include "link/log.h"
#include "link/mutex_lock.h"

using camlink::ToDecimal;

namespace {

// One tagged line: the tag, one blank, the value.
void AppendLine(std::string& text, const char* tag, const char* value, size_t length) {
  text += tag;
  text += ' ';
  text.append(value, length);
  text += '\n';
}

// A text field as stored, up to its terminator; a field the host left
// without one is taken up to its width less one, never read past.
template <size_t N>
void AppendTextLine(std::string& text, const char* tag, const char (&field)[N]) {
  AppendLine(text, tag, field, strnlen(field, N - 1));
}

// Every number travels as signed 32-bit decimal, whatever the field's type.
void AppendNumberLine(std::string& text, const char* tag, int32_t value) {
  std::string decimal = ToDecimal(value);
  AppendLine(text, tag, decimal.data(), decimal.size());
}

int32_t AsSigned(uint32_t value) { return static_cast<int32_t>(value); }
int32_t Flag(bool value) { return value ? 1 : 0; }

void AppendStatusLine(std::string& text, const _CARD_STATUS& s) {
  text += "[CARDSTAT]";
  const int32_t values[] = {s.pw, s.op, Flag(s.fmt), Flag(s.wp), Flag(s.rt),
                            s.total, s.rtFree, Flag(s.search)};
  for (int32_t value : values) {
    text += ' ';
    text += ToDecimal(value);
  }
  text += '\n';
}

void AppendInfoBlock(std::string& text, int slot, const _CARD_INFO& info,
                     const _CARD_STATUS& status) {
  AppendNumberLine(text, "[PARAM]", slot);
  AppendTextLine(text, "[CARDID]", info.cardId);
  AppendTextLine(text, "[BRAND]", info.brand);
  AppendTextLine(text, "[MODEL]", info.model);
  AppendTextLine(text, "[FIRM]", info.firm);
  AppendTextLine(text, "[USERID]", info.userId);
  AppendTextLine(text, "[MOUNT]", info.mount);
  AppendNumberLine(text, "[FD]", info.fd);
  AppendNumberLine(text, "[CARDTYPE]", AsSigned(info.cardType));
  AppendNumberLine(text, "[TOTALCAP]", info.totalCap);
  AppendNumberLine(text, "[SUPPORT]", info.support);
  AppendNumberLine(text, "[SPEC]", info.spec);
  AppendNumberLine(text, "[WRRATE]", info.wrRate);
  AppendNumberLine(text, "[RDRATE]", info.rdRate);
  AppendNumberLine(text, "[EOL]", Flag(info.eol));
  AppendNumberLine(text, "[UNIT]", AsSigned(info.unit));
  AppendNumberLine(text, "[RTCAP]", AsSigned(info.rtCap));
  AppendStatusLine(text, status);
}

}  // namespace

std::string CLinkMgr::BuildCardInfoText(bool* whole) {
  if (whole != nullptr) *whole = true;
  std::string text;
  try {
    for (int slot = 0; slot < camlink::kCardSlots; ++slot) {
      if (m_infoValidBits & camlink::SlotBit(slot)) {
        AppendInfoBlock(text, slot, m_cardInfo[slot], m_cardStat[slot]);
      }
    }
  } catch (const std::exception&) {
    LK_LOG_AS("GetCardInfoStr", LK_LOG_ERROR, "Write Err");
    if (whole != nullptr) *whole = false;
  }
  return text;
}

std::string CLinkMgr::BuildCardStatText(bool* whole) {
  if (whole != nullptr) *whole = true;
  std::string text;
  try {
    for (int slot = 0; slot < camlink::kCardSlots; ++slot) {
      if (m_infoValidBits & camlink::SlotBit(slot)) {
        AppendNumberLine(text, "[PARAM]", slot);
        AppendStatusLine(text, m_cardStat[slot]);
      }
    }
  } catch (const std::exception&) {
    LK_LOG_AS("GetCardStatStr", LK_LOG_ERROR, "Write Err");
    if (whole != nullptr) *whole = false;
  }
  return text;
}

// The host may build a text while another thread changes a card: the public
// builders hold the card mutex, the change operations call the helpers above
// with the mutex already held.
std::string CLinkMgr::GetCardInfoStr() {
  camlink::MutexLock lock(&m_cardMutex);
  return BuildCardInfoText();
}

std::string CLinkMgr::GetCardStatStr() {
  camlink::MutexLock lock(&m_cardMutex);
  return BuildCardStatText();
}
