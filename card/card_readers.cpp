// The readers of the other camera's card files: a card-info file into the
// host's information and status records, a card-status file (or the status
// lines of a card-info file) into its status records. Each returns the mask of
// the slots the file announced with a "[PARAM]" line.

#include <stdint.h>
#include <string.h>

#include <exception>
#include <string>
#include <vector>

#include "camlink/link_mgr.h"
#include "card/card_slots.h"
#include "command/line_reader.h"
#include "command/numbers.h"
#include "command/seal.h"
#include "command/words.h"
#include "link/log.h"

using camlink::CopyToField;
using camlink::ParseLongPrefix;
using camlink::ParseULongPrefix;

namespace {

// The values of a "[CARDSTAT]" line, in the order they are written.
enum StatusValue { kPw, kOp, kFmt, kWp, kRt, kTotal, kRtFree, kSearch, kStatusValues };

// The eight values of a "[CARDSTAT]" line, after its tag word. `total` and
// `rtFree` land in the record as soon as they are read; the others only once
// all eight are whole numbers. False when one is missing or malformed.
bool ReadStatusValues(const std::vector<std::string>& words, _CARD_STATUS& status) {
  int32_t v[kStatusValues];
  for (int i = 0; i < kStatusValues; ++i) {
    size_t word = static_cast<size_t>(i) + 1;
    if (word >= words.size() || !camlink::ParseLongWord(words[word], v[i])) return false;
    if (i == kTotal) status.total = v[i];
    if (i == kRtFree) status.rtFree = v[i];
  }
  status.pw = v[kPw];
  status.op = v[kOp];
  status.fmt = v[kFmt] != 0;
  status.wp = v[kWp] != 0;
  status.rt = v[kRt] != 0;
  status.search = v[kSearch] != 0;
  return true;
}

// One information line into the record. A text word longer than its field is
// cut to the field's width less one; tags that are not information tags
// ("[CMD]", unknown ones) leave the record as it is.
void ReadInfoValue(const std::string& tag, const std::string& value, _CARD_INFO& info) {
  const char* text = value.c_str();
  if (tag == "[CARDID]") {
    CopyToField(info.cardId, value);
  } else if (tag == "[BRAND]") {
    CopyToField(info.brand, value);
  } else if (tag == "[MODEL]") {
    CopyToField(info.model, value);
  } else if (tag == "[FIRM]") {
    CopyToField(info.firm, value);
  } else if (tag == "[USERID]") {
    CopyToField(info.userId, value);
  } else if (tag == "[MOUNT]") {
    CopyToField(info.mount, value);
  } else if (tag == "[FD]") {
    info.fd = ParseLongPrefix(text);
  } else if (tag == "[CARDTYPE]") {
    info.cardType = ParseULongPrefix(text);
  } else if (tag == "[TOTALCAP]") {
    info.totalCap = ParseLongPrefix(text);
  } else if (tag == "[SUPPORT]") {
    info.support = ParseLongPrefix(text);
  } else if (tag == "[SPEC]") {
    info.spec = static_cast<int8_t>(static_cast<uint8_t>(ParseLongPrefix(text)));
  } else if (tag == "[WRRATE]") {
    info.wrRate = ParseLongPrefix(text);
  } else if (tag == "[RDRATE]") {
    info.rdRate = ParseLongPrefix(text);
  } else if (tag == "[EOL]") {
    info.eol = ParseULongPrefix(text) != 0;
  } else if (tag == "[UNIT]") {
    info.unit = ParseULongPrefix(text);
  } else if (tag == "[RTCAP]") {
    info.rtCap = ParseULongPrefix(text);
  }
}

// A card file read line by line up to its end or its first empty line. An
// unreadable file and a line without tag and value are logged under the name
// of the operation that reads.
class CardFileReader {
 public:
  explicit CardFileReader(const char* function) : m_function(function) {}

  bool Open(const char* path) {
    camlink::ReceivedOpen opened = camlink::OpenReceived(m_reader, path, m_function);
    if (opened == camlink::ReceivedOpen::kOpened) return true;
    if (opened == camlink::ReceivedOpen::kUnopened) {
      LK_LOG_AS(m_function, LK_LOG_ERROR, "%s open err", path);
    }
    return false;
  }
  bool NextLine(std::string& line) { return m_reader.Next(line) && !line.empty(); }
  // The line's words; false, with the line logged, when it lacks a value.
  bool SplitTagged(const std::string& line, std::vector<std::string>& words) {
    words = camlink::SplitWords(line);
    if (words.size() >= 2) return true;
    ReportInvalid(line);
    return false;
  }
  void ReportInvalid(const std::string& line) {
    LK_LOG_AS(m_function, LK_LOG_WARN, "Invalid line(%s)", line.c_str());
  }

 private:
  const char* m_function;
  camlink::LineReader m_reader;
};

void TraceSlotInfo(int slot, const _CARD_INFO& i) {
  LK_LOG_AS("GetExtCardInfo", LK_LOG_TRACE,
            "Slot:%d ID:%s BR:%s M:%s Ver:%s UID:%s fd:%d type:%d cap:%d sup:%d spec:%d WR:%d "
            "RD:%d EOF:%d UNIT:%d CAP:%d",
            slot, i.cardId, i.brand, i.model, i.firm, i.userId, static_cast<int>(i.fd),
            static_cast<int>(static_cast<int32_t>(i.cardType)), static_cast<int>(i.totalCap),
            static_cast<int>(i.support), static_cast<int>(i.spec), static_cast<int>(i.wrRate),
            static_cast<int>(i.rdRate), i.eol ? 1 : 0,
            static_cast<int>(static_cast<int32_t>(i.unit)),
            static_cast<int>(static_cast<int32_t>(i.rtCap)));
}

}  // namespace

int CLinkMgr::GetExtCardInfo(char* path, _CARD_INFO* info, _CARD_STATUS* status) {
  if (path == nullptr || info == nullptr || status == nullptr) return 0;
  int result = 0;
  try {
    CardFileReader reader(__func__);
    if (!reader.Open(path)) return -1;
    // Lines before the first "[PARAM]" go into slot 0's records as they are.
    int current = 0;
    std::string line;
    std::vector<std::string> words;
    while (reader.NextLine(line)) {
      if (!reader.SplitTagged(line, words)) continue;
      const std::string& tag = words[0];
      if (tag == "[PARAM]") {
        int32_t slot = ParseLongPrefix(words[1].c_str());
        if (!camlink::IsOwnSlot(slot)) {
          LK_LOG(LK_LOG_ERROR, "invalid slot %d", static_cast<int>(slot));
          break;
        }
        result |= static_cast<int>(camlink::SlotBit(slot));
        current = slot;
        memset(&info[current], 0, sizeof info[current]);
        memset(&status[current], 0, sizeof status[current]);
      } else if (tag == "[CARDSTAT]") {
        if (!ReadStatusValues(words, status[current])) {
          reader.ReportInvalid(line);
          break;
        }
      } else {
        ReadInfoValue(tag, words[1], info[current]);
      }
    }
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_ERROR, "Exception!");
  }
  for (int slot = 0; slot < camlink::kCardSlots; ++slot) {
    if (result & static_cast<int>(camlink::SlotBit(slot))) TraceSlotInfo(slot, info[slot]);
  }
  return result;
}

int CLinkMgr::GetExtCardStat(char* path, _CARD_STATUS* status) {
  if (path == nullptr || status == nullptr) return 0;
  int result = 0;
  try {
    CardFileReader reader(__func__);
    if (!reader.Open(path)) return -1;
    int current = 0;
    std::string line;
    std::vector<std::string> words;
    while (reader.NextLine(line)) {
      // A status line is known by its beginning, before the line is split.
      if (camlink::StartsWith(line, "[CARDSTAT]")) {
        _CARD_STATUS& s = status[current];
        if (!ReadStatusValues(camlink::SplitWords(line), s)) {
          reader.ReportInvalid(line);
          return -1;
        }
        LK_LOG(LK_LOG_TRACE, "PW:%d OP:%d FMT:%d WP:%d RT:%d Total:%d RTFree:%d Search:%d",
               static_cast<int>(s.pw), static_cast<int>(s.op), s.fmt ? 1 : 0, s.wp ? 1 : 0,
               s.rt ? 1 : 0, static_cast<int>(s.total), static_cast<int>(s.rtFree),
               s.search ? 1 : 0);
        continue;
      }
      if (!reader.SplitTagged(line, words)) continue;
      // A slot other than 0 or 1 is passed over; the status is not zeroed, and
      // information lines are of no interest here.
      if (words[0] == "[PARAM]") {
        int32_t slot = ParseLongPrefix(words[1].c_str());
        if (camlink::IsOwnSlot(slot)) {
          result |= static_cast<int>(camlink::SlotBit(slot));
          current = slot;
        }
      }
    }
  } catch (const std::exception&) {
    // Reading ends; the slots announced so far stand.
  }
  return result;
}
