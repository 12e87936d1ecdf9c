#ifndef CAMLINK_LK_TYPES_H_
#define CAMLINK_LK_TYPES_H_

/// @file
/// Records and enumerations shared between the link library and its host.

#include <stdint.h>

#include <string>

/// Machine role, kept in one byte. Master side means roles 0 and 2, slave side
/// roles 1 and 3.
enum LK_MACHINE_ID : unsigned char {
  LK_MACHINE_3D_MASTER = 0,      ///< MODE3D=1.
  LK_MACHINE_3D_SLAVE = 1,       ///< MODE3D=2.
  LK_MACHINE_SYNCPB_MASTER = 2,  ///< MODESYNC=1 (and no 3D role).
  LK_MACHINE_SYNCPB_SLAVE = 3,   ///< MODESYNC=2 (and no 3D role).
  LK_MACHINE_NONE = 0xFF,        ///< No role: role-gated members return -1.
};

/// Level of a link log line, and the host logger member that receives it.
enum LkLogType : int {
  LK_LOG_TRACE = 0,  ///< COutputLog::Trace.
  LK_LOG_INFO = 1,   ///< COutputLog::Info.
  LK_LOG_WARN = 2,   ///< COutputLog::Warn.
  LK_LOG_ERROR = 3,  ///< COutputLog::Error.
};

/// The command ("Cmd_") and notification ("N_") types, each with one command
/// file and one completion file named after it (the name and ".cmp").
enum LK_CMD_TYPE : int32_t {
  LK_CMD_NONE = 0,            ///< "none".
  LK_CMD_PL = 1,              ///< "Cmd_PL".
  LK_CMD_FMT = 2,             ///< "Cmd_Fmt".
  LK_CMD_DEL = 3,             ///< "Cmd_Del".
  LK_CMD_SVG = 4,             ///< "Cmd_Svg".
  LK_CMD_SEEK = 5,            ///< "Cmd_Seek".
  LK_CMD_SHOTINF = 6,         ///< "Cmd_ShotInf".
  LK_CMD_CHKCLIP = 7,         ///< "Cmd_ChkClip".
  LK_CMD_Q7INF = 8,           ///< "Cmd_Q7Inf".
  LK_CMD_Q7STAT = 9,          ///< "Cmd_Q7Stat".
  LK_CMD_CHKSUM = 10,         ///< "Cmd_ChkSum".
  LK_CMD_SERVICELOG = 11,     ///< "Cmd_ServiceLog".
  LK_NOTIFY_Q7INF = 12,       ///< "N_Q7Inf".
  LK_NOTIFY_Q7STAT = 13,      ///< "N_Q7Stat".
  LK_NOTIFY_RECINFO = 14,     ///< "N_RecInfo".
  LK_NOTIFY_STRIDETYPE = 15,  ///< "N_StrideType".
  LK_NOTIFY_PBSTAT = 16,      ///< "N_PBStat".
  LK_NOTIFY_SHOTUMID = 17,    ///< "N_ShotUmid".
  LK_NOTIFY_BESETTING = 18,   ///< "N_BESetting".
  LK_NOTIFY_SLAVEUP = 19,     ///< "N_SlaveUp".
  LK_NOTIFY_REQQ7STAT = 20,   ///< "N_ReqQ7Stat".
  LK_CMD_TYPE_NUM = 21,     ///< The number of types.
};

/// The parameter that travels unchanged with a delete or salvage command; the
/// host gives the values their meaning.
enum LK_CMD_PARAM_TYPE : int32_t {
  LK_CMD_PARAM_0 = 0,  ///< Parameter 0.
  LK_CMD_PARAM_1 = 1,  ///< Parameter 1.
  LK_CMD_PARAM_2 = 2,  ///< Parameter 2.
  LK_CMD_PARAM_3 = 3,  ///< Parameter 3, the highest a reader accepts.
};

/// Which clips of a shot CLinkIF::GetClipList() delivers.
enum LK_CLIPLIST_TYPE : int {
  LK_CLIPLIST_AUTO = 0,   ///< Own clips, or the right-eye clips when it has none.
  LK_CLIPLIST_OWN = 1,    ///< Own clips only.
  LK_CLIPLIST_RIGHT = 2,  ///< Right-eye clips of the 3D pair only.
};

/// "No sub-result" in LinkQueue::respSub: all 32 bits set. An answer with it
/// carries no "[RESPSUB]" line.
const unsigned long LK_NO_RESPSUB = 0xFFFFFFFFUL;

/// One exchange of a command: the master's queue entry, or the record the host
/// passes in. The 32-bit fields keep 32-bit values on every target.
struct LinkQueue {
  LK_CMD_TYPE type;       ///< The command; selects the queue entry and the files.
  int resp;               ///< Result code of the answer; -1 when the exchange failed.
  unsigned long respSub;  ///< Sub-result; LK_NO_RESPSUB when none.
  int error;              ///< Transfer error reported by the host; 0 when none.
  bool answered;          ///< The answer has reached the master's entry.
  int timeout;            ///< Remaining wait in whole seconds.
};

/// Queue entries match by type alone.
struct IsMatchQueue {
  /// Matches entries of `wanted`'s type.
  explicit IsMatchQueue(const LinkQueue& wanted) : m_wanted(wanted) {}
  /// True when `entry` has the wanted type.
  bool operator()(const LinkQueue& entry) const { return entry.type == m_wanted.type; }
  const LinkQueue& m_wanted;  ///< The record whose type is wanted.
};

/// One slot's card status, filled by the host; compared and copied byte for
/// byte, so callers zero a record before filling it. Travels as the
/// "[CARDSTAT]" line, the eight values in this order.
struct _CARD_STATUS {
  int32_t pw;      ///< Card value "PW".
  int32_t op;      ///< Card value "OP".
  bool fmt;        ///< Flag "FMT".
  bool wp;         ///< Flag "WP".
  bool rt;         ///< Flag "RT".
  int32_t total;   ///< Total amount.
  int32_t rtFree;  ///< Free amount.
  bool search;     ///< Flag "Search".
};

/// One slot's card information, filled by the host; compared and copied byte
/// for byte, hostTail and alignment gaps included. Each field travels as one
/// tagged line ("[CARDID]", "[BRAND]", ...); texts travel as single words.
struct _CARD_INFO {
  char cardId[17];             ///< Card identifier, "[CARDID]".
  char brand[17];              ///< Maker's brand text, "[BRAND]".
  char model[33];              ///< Model text, "[MODEL]".
  char firm[5];                ///< Firmware version, "[FIRM]".
  char userId[493];            ///< User identifier, "[USERID]".
  char mount[259];             ///< Mount path on its camera, "[MOUNT]".
  int32_t fd;                  ///< File descriptor on its camera, "[FD]".
  uint32_t cardType;           ///< Card type, "[CARDTYPE]".
  int32_t totalCap;            ///< Total capacity, "[TOTALCAP]".
  int32_t support;             ///< Support level, "[SUPPORT]".
  int8_t spec;                 ///< Specification code, "[SPEC]".
  int32_t wrRate;              ///< Write rate, "[WRRATE]".
  int32_t rdRate;              ///< Read rate, "[RDRATE]".
  bool eol;                    ///< End of life reached, "[EOL]".
  uint32_t unit;               ///< Allocation unit, "[UNIT]".
  uint32_t rtCap;              ///< Real-time capacity, "[RTCAP]".
  unsigned char hostTail[80];  ///< The host's own bytes; compared, never sent.
};

/// One card load (kind 1) or eject (kind 0) event.
struct SlotLoadOrEject {
  uint8_t slotNo;    ///< The slot, 0 or 1.
  uint16_t kind;     ///< 1 load, 0 eject.
  char cardId[17];   ///< The loaded card's identifier; empty for an eject.
};

// The sizes the camera's 32-bit platform gives these records.
static_assert(sizeof(_CARD_STATUS) == 24, "_CARD_STATUS layout");
static_assert(sizeof(_CARD_INFO) == 944, "_CARD_INFO layout");
static_assert(sizeof(SlotLoadOrEject) == 22, "SlotLoadOrEject layout");

/// One published right-eye clip, slot in the slave's own numbering (0 or 1).
struct PlayClipInfo {
  uint32_t slotNo;       ///< The slave's slot, 0 or 1.
  std::string clipName;  ///< The clip's name.
  uint32_t duration;     ///< The clip's duration in frames.
};

/// One shot's synchronization data; travels as the "[SHOTINFO]" line.
struct SyncPbShotInfo {
  unsigned char startTc[4];   ///< Start timecode bytes.
  unsigned long duration;     ///< Length in native frames.
  unsigned long codecNo;      ///< Codec number 0..14.
  unsigned long frameRate;    ///< Frame-rate code.
  int frameRateFlag;          ///< Frame-rate flag, 0 or 1.
  unsigned long listNo;       ///< Carried, never interpreted.
};

/// Five values that may travel with a seek ("[FROMTO]"); carried unchanged.
struct FromToInfo {
  unsigned long value1;  ///< First value.
  unsigned long value2;  ///< Second value.
  unsigned long value3;  ///< Third value.
  unsigned long value4;  ///< Fourth value.
  unsigned long value5;  ///< Fifth value.
};

#endif  // CAMLINK_LK_TYPES_H_
