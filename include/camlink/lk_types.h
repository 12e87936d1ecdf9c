#ifndef CAMLINK_LK_TYPES_H_
#define CAMLINK_LK_TYPES_H_

// Records and enumerations shared between the link library and its host.

#include <stdint.h>

#include <string>

// Machine role, kept in one byte. Master side means roles 0 and 2, slave side
// roles 1 and 3.
enum LK_MACHINE_ID : unsigned char {
  LK_MACHINE_3D_MASTER = 0,
  LK_MACHINE_3D_SLAVE = 1,
  LK_MACHINE_SYNCPB_MASTER = 2,
  LK_MACHINE_SYNCPB_SLAVE = 3,
  LK_MACHINE_NONE = 0xFF,
};

// Level of a link log line.
enum LkLogType : int {
  LK_LOG_TRACE = 0,
  LK_LOG_INFO = 1,
  LK_LOG_WARN = 2,
  LK_LOG_ERROR = 3,
};

// The command ("Cmd_") and notification ("N_") types, each with one command
// file and one completion file named after it.
enum LK_CMD_TYPE : int32_t {
  LK_CMD_NONE = 0,          // "none"
  LK_CMD_PL = 1,            // "Cmd_PL"
  LK_CMD_FMT = 2,           // "Cmd_Fmt"
  LK_CMD_DEL = 3,           // "Cmd_Del"
  LK_CMD_SVG = 4,           // "Cmd_Svg"
  LK_CMD_SEEK = 5,          // "Cmd_Seek"
  LK_CMD_SHOTINF = 6,       // "Cmd_ShotInf"
  LK_CMD_CHKCLIP = 7,       // "Cmd_ChkClip"
  LK_CMD_Q7INF = 8,         // "Cmd_Q7Inf"
  LK_CMD_Q7STAT = 9,        // "Cmd_Q7Stat"
  LK_CMD_CHKSUM = 10,       // "Cmd_ChkSum"
  LK_CMD_SERVICELOG = 11,   // "Cmd_ServiceLog"
  LK_NOTIFY_Q7INF = 12,     // "N_Q7Inf"
  LK_NOTIFY_Q7STAT = 13,    // "N_Q7Stat"
  LK_NOTIFY_RECINFO = 14,   // "N_RecInfo"
  LK_NOTIFY_STRIDETYPE = 15,// "N_StrideType"
  LK_NOTIFY_PBSTAT = 16,    // "N_PBStat"
  LK_NOTIFY_SHOTUMID = 17,  // "N_ShotUmid"
  LK_NOTIFY_BESETTING = 18, // "N_BESetting"
  LK_NOTIFY_SLAVEUP = 19,   // "N_SlaveUp"
  LK_NOTIFY_REQQ7STAT = 20, // "N_ReqQ7Stat"
  LK_CMD_TYPE_NUM = 21,
};

// The parameter that travels unchanged with a delete or salvage command; the
// host gives the values their meaning.
enum LK_CMD_PARAM_TYPE : int32_t {
  LK_CMD_PARAM_0 = 0,
  LK_CMD_PARAM_1 = 1,
  LK_CMD_PARAM_2 = 2,
  LK_CMD_PARAM_3 = 3,
};

// Which clips of a shot CLinkIF::GetClipList delivers.
enum LK_CLIPLIST_TYPE : int {
  LK_CLIPLIST_AUTO = 0,   // own clips, or the right-eye clips when it has none
  LK_CLIPLIST_OWN = 1,    // own clips only
  LK_CLIPLIST_RIGHT = 2,  // right-eye clips of the 3D pair only
};

// "No sub-result" in LinkQueue::respSub: all 32 bits set.
const unsigned long LK_NO_RESPSUB = 0xFFFFFFFFUL;

// One exchange of a command: the master's queue entry, or the record the host
// passes in. The 32-bit fields keep 32-bit values on every target.
struct LinkQueue {
  LK_CMD_TYPE type;
  int resp;               // result code of the answer; -1 when the exchange failed
  unsigned long respSub;  // sub-result; LK_NO_RESPSUB when none
  int error;              // transfer error reported by the host; 0 when none
  bool answered;          // the answer has reached the master's entry
  int timeout;            // remaining wait in whole seconds
};

// Queue entries match by type alone.
struct IsMatchQueue {
  explicit IsMatchQueue(const LinkQueue& wanted) : m_wanted(wanted) {}
  bool operator()(const LinkQueue& entry) const { return entry.type == m_wanted.type; }
  const LinkQueue& m_wanted;
};

// One slot's card status, filled by the host; compared and copied byte for
// byte, so callers zero a record before filling it.
struct _CARD_STATUS {
  int32_t pw;
  int32_t op;
  bool fmt;
  bool wp;
  bool rt;
  int32_t total;
  int32_t rtFree;
  bool search;
};

// One slot's card information, filled by the host; compared and copied byte
// for byte, hostTail and alignment gaps included.
struct _CARD_INFO {
  char cardId[17];
  char brand[17];
  char model[33];
  char firm[5];
  char userId[493];
  char mount[259];
  int32_t fd;
  uint32_t cardType;
  int32_t totalCap;
  int32_t support;
  int8_t spec;
  int32_t wrRate;
  int32_t rdRate;
  bool eol;
  uint32_t unit;
  uint32_t rtCap;
  unsigned char hostTail[80];
};

// One card load (kind 1) or eject (kind 0) event.
struct SlotLoadOrEject {
  uint8_t slotNo;
  uint16_t kind;
  char cardId[17];
};

// The sizes the camera's 32-bit platform gives these records.
static_assert(sizeof(_CARD_STATUS) == 24, "_CARD_STATUS layout");
static_assert(sizeof(_CARD_INFO) == 944, "_CARD_INFO layout");
static_assert(sizeof(SlotLoadOrEject) == 22, "SlotLoadOrEject layout");

// One published right-eye clip, slot in the slave's own numbering (0 or 1).
struct PlayClipInfo {
  uint32_t slotNo;
  std::string clipName;
  uint32_t duration;
};

// One shot's synchronization data.
struct SyncPbShotInfo {
  unsigned char startTc[4];   // start timecode bytes
  unsigned long duration;     // length in native frames
  unsigned long codecNo;      // codec number 0..14
  unsigned long frameRate;    // frame-rate code
  int frameRateFlag;          // 0 or 1
  unsigned long listNo;       // carried, never interpreted
};

// Five values that may travel with a seek; carried unchanged.
struct FromToInfo {
  unsigned long value1;
  unsigned long value2;
  unsigned long value3;
  unsigned long value4;
  unsigned long value5;
};

#endif  // CAMLINK_LK_TYPES_H_
