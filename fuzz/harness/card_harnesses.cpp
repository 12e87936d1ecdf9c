// The readers of the other camera's card information and card status files.

#include <string.h>

#include <string>

#include "camlink/link_mgr.h"
#include "command/cmd_names.h"
#include "harness/harness.h"
#include "harness/harnesses.h"
#include "harness/support.h"
#include "tests/support/bytes.h"

namespace camlink_fuzz {
namespace {

using camlink_test::AllBytesAre;

// Records are filled with this byte before a read, so whatever the reader
// leaves alone can be told from what it wrote.
const unsigned char kUntouched = 0xA5;

template <size_t N>
bool Terminated(const char (&field)[N]) {
  return memchr(field, '\0', N) != nullptr;
}

// A flag of a record holds 0 or 1 (read as a byte: another value in a bool
// would itself be undefined).
bool IsFlag(const bool& flag) {
  unsigned char byte;
  memcpy(&byte, &flag, 1);
  return byte <= 1;
}

bool StatusFlagsAreFlags(const _CARD_STATUS& s) {
  return IsFlag(s.fmt) && IsFlag(s.wp) && IsFlag(s.rt) && IsFlag(s.search);
}

// Two records hold the same card: the same texts (up to their terminators),
// numbers and flags.
bool SameCard(const _CARD_INFO& a, const _CARD_INFO& b) {
  return strcmp(a.cardId, b.cardId) == 0 && strcmp(a.brand, b.brand) == 0 &&
         strcmp(a.model, b.model) == 0 && strcmp(a.firm, b.firm) == 0 &&
         strcmp(a.userId, b.userId) == 0 && strcmp(a.mount, b.mount) == 0 && a.fd == b.fd &&
         a.cardType == b.cardType && a.totalCap == b.totalCap && a.support == b.support &&
         a.spec == b.spec && a.wrRate == b.wrRate && a.rdRate == b.rdRate && a.eol == b.eol &&
         a.unit == b.unit && a.rtCap == b.rtCap;
}

bool SameStatus(const _CARD_STATUS& a, const _CARD_STATUS& b) {
  return a.pw == b.pw && a.op == b.op && a.fmt == b.fmt && a.wp == b.wp && a.rt == b.rt &&
         a.total == b.total && a.rtFree == b.rtFree && a.search == b.search;
}

}  // namespace

// A slot the file announced has zeroed records filled from its lines: every
// text field ends within its width, flags are 0 or 1 and the host's tail stays
// zero. A slot the file did not announce is left as it was, except that the
// lines before the first "[PARAM]" go into slot 0.
void FuzzExtCardInfo(const uint8_t* data, size_t size) {
  const char* h = "ext_card_info";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  std::string path = WriteInput(camlink::FilePath("card.inf"), data, size);
  _CARD_INFO info[2];
  _CARD_STATUS status[2];
  memset(info, kUntouched, sizeof info);
  memset(status, kUntouched, sizeof status);
  int result = mgr.GetExtCardInfo(&path[0], info, status);
  FUZZ_EXPECT(h, result >= 0 && result <= 3);
  for (int slot = 0; slot < 2; ++slot) {
    const _CARD_INFO& i = info[slot];
    if ((result & (1 << slot)) == 0) {
      if (slot == 1) {
        FUZZ_EXPECT(h, AllBytesAre(&info[1], sizeof info[1], kUntouched));
        FUZZ_EXPECT(h, AllBytesAre(&status[1], sizeof status[1], kUntouched));
      }
      continue;
    }
    FUZZ_EXPECT(h, Terminated(i.cardId) && Terminated(i.brand) && Terminated(i.model) &&
                       Terminated(i.firm) && Terminated(i.userId) && Terminated(i.mount));
    FUZZ_EXPECT(h, IsFlag(i.eol));
    FUZZ_EXPECT(h, AllBytesAre(i.hostTail, sizeof i.hostTail, 0));
    FUZZ_EXPECT(h, StatusFlagsAreFlags(status[slot]));
  }

  // What was read travels again: the master's tables take the announced
  // slots, their card-info file is written and read back, and gives the same
  // records.
  Become(LK_MACHINE_3D_MASTER);
  bool sent[2] = {false, false};
  for (int slot = 0; slot < 2; ++slot) {
    mgr.ClearCardInfo(slot);
    if (result & (1 << slot))
      sent[slot] = mgr.ChangeMasterCardInfo(slot, info[slot], status[slot]) == 0;
  }
  if (!sent[0] && !sent[1]) return;  // records all zero are no change
  FUZZ_EXPECT(h, mgr.CreateMasterCardInfo() == 0);
  std::string again = camlink::CmdFilePath(LK_NOTIFY_Q7INF);
  _CARD_INFO info2[2];
  _CARD_STATUS status2[2];
  memset(info2, kUntouched, sizeof info2);
  memset(status2, kUntouched, sizeof status2);
  FUZZ_EXPECT(
      h, mgr.GetExtCardInfo(&again[0], info2, status2) == (sent[0] ? 1 : 0) + (sent[1] ? 2 : 0));
  for (int slot = 0; slot < 2; ++slot) {
    if (!sent[slot]) continue;
    FUZZ_EXPECT(h, SameCard(info[slot], info2[slot]));
    FUZZ_EXPECT(h, SameStatus(status[slot], status2[slot]));
  }
}

// The status reader writes only status records: of an announced slot, or of
// slot 0 before the first "[PARAM]"; a slot never announced stays as it was.
void FuzzExtCardStat(const uint8_t* data, size_t size) {
  const char* h = "ext_card_stat";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_MASTER);
  std::string path = WriteInput(camlink::FilePath("card.stat"), data, size);
  _CARD_STATUS status[2];
  memset(status, kUntouched, sizeof status);
  int result = mgr.GetExtCardStat(&path[0], status);
  FUZZ_EXPECT(h, result >= -1 && result <= 3);
  if (result >= 0 && (result & 2) == 0) {
    FUZZ_EXPECT(h, AllBytesAre(&status[1], sizeof status[1], kUntouched));
  }
}

}  // namespace camlink_fuzz
