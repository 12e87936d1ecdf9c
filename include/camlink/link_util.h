#ifndef CAMLINK_LINK_UTIL_H_
#define CAMLINK_LINK_UTIL_H_

/// @file
/// CLinkUtil: the operations on exchanged files that need no manager state.

#include <string>
#include <utility>
#include <vector>

#include "camlink/export.h"
#include "camlink/lk_types.h"

class CLkLog;
CAMLINK_HOST_BEGIN
class CClip;
class CShot;
namespace q7_middle_clip_manager {
class CRoot;
}
CAMLINK_HOST_END

/// Operations on command names, file paths and parameter files that need no
/// link-manager state. CLinkMgr derives from it; the host reaches them
/// through CLinkMgr::GetInstance().
///
/// Each exchanged file is named after its command type and lives in
/// "/var/tmp/", or in the directory named by LK_FILE_DIR. Writers replace the
/// whole file; readers leave it in place. Results are 0 for success and -1
/// for failure unless a member says otherwise; none of these members looks
/// at the role.
class CAMLINK_API CLinkUtil {
 public:
  /// Takes the link log (CLkLog::GetInstance()); no recording settings seen.
  CLinkUtil();

  /// @name Command names and paths
  ///@{

  /// The name of `q.type` ("Cmd_Del", "N_Q7Inf", ...); empty outside 0..20.
  std::string GetCmdName(LinkQueue& q);
  /// The type whose name equals `name` exactly; 0 (LK_CMD_NONE) when none does.
  int GetCmdType(std::string& name);
  /// The command file path of `q.type`: the exchange directory and the name;
  /// empty outside 0..20.
  std::string GetCmdFilePath(LinkQueue& q);
  /// The completion file path of `q.type`: the command file path and ".cmp";
  /// empty outside 0..20.
  std::string GetRespCmdFilePath(LinkQueue& q);
  ///@}

  /// @name Clip search
  ///@{

  /// Asks the card root of `slot` (0 or 1) in `roots` for the clip `name` and
  /// fills it into `clip`. True when found and, unless `duration` is all ones
  /// (0xFFFFFFFF), of that duration; a miss logs "Not Found".
  bool SearchClip(q7_middle_clip_manager::CRoot** roots, CClip& clip, unsigned long slot,
                  std::string& name, unsigned long duration);
  ///@}

  /// @name Clip command parameters (delete and salvage)
  ///@{

  /// Master: writes the delete file "Cmd_Del": "[PARAM]" slot (in the
  /// slave's numbering), name, duration, `param`; a null `clip` gives
  /// "2 none 0". 0 written, -1 not.
  int SetDelClip(CClip* clip, LK_CMD_PARAM_TYPE param);
  /// Slave: reads "Cmd_Del" and finds the named clip of that duration on the
  /// slave's card (`roots`, indexed by slot 0 and 1), filling `clip`; `param`
  /// receives the parameter. 0 found, -1 not.
  int GetSlaveDelClip(q7_middle_clip_manager::CRoot** roots, CClip& clip,
                      LK_CMD_PARAM_TYPE& param);
  /// Master: writes the salvage file "Cmd_Svg" with `value`, the first two
  /// clips of `clips` ({slot, name}; "[PARAM]" and "[PARAM2]") and `param`.
  /// 0 written, -1 not.
  int SetSalvageClip(std::vector<std::pair<unsigned long, std::string>>* clips,
                     unsigned long value, LK_CMD_PARAM_TYPE param);
  /// Slave: reads "Cmd_Svg" into `clips` (emptied first), `value` and
  /// `param`. 0 when one or two clips were read and the first is not "none".
  int GetSlaveSalvageClip(std::vector<std::pair<unsigned long, std::string>>& clips,
                          unsigned long& value, LK_CMD_PARAM_TYPE& param);
  /// Slave: reads only the parameter from the command file of `type`, laid
  /// out as the delete file. 0 read, -1 not (`param` untouched).
  int GetSlaveClipCmdParam(LK_CMD_TYPE type, LK_CMD_PARAM_TYPE& param);
  ///@}

  /// @name Synchronized playback: shot information and the start decision
  ///@{

  /// Fills `info`'s start timecode, codec number, frame rate and its flag
  /// from `shot` (the caller fills the duration and list number). 0, or -1
  /// to -8: the step that failed.
  int GetSyncPbShotInfo(CShot& shot, SyncPbShotInfo& info);
  /// The master's request text for shot `number`: "[PARAM] <number>".
  std::string GetShotInfoParam(int number);
  /// The slave's answer text: "[PARAM] <number>" and "[SHOTINFO]" with the
  /// four timecode bytes, duration, codec number, frame rate, flag and list
  /// number of `info`.
  std::string GetShotInfo(SyncPbShotInfo& info, int number);
  /// Slave: reads the shot number from the command file "Cmd_ShotInf".
  /// 0 read, -1 not.
  int GetSlaveShotInfo(int& number);
  /// Master: reads the slave's answer (completion file `path`, as
  /// "Cmd_ShotInf.cmp") into `info`. 0 read, -1 not.
  int GetShotInfoResp(const char* path, SyncPbShotInfo* info);
  /// Master: decides where both sides start playing. `master` is the master's
  /// shot and `curNative` its position in native frames; `masterPos` its
  /// position in pulldown frames; `slave` the slave's shot. 1: the slave
  /// starts `slaveOffset` frames into its shot; 2: the master moves to
  /// `masterPos` and the slave starts at 0; 0: no common start (format
  /// mismatch "FormatErr", or "SyncPB NG"), outputs unchanged.
  int CheckSyncPb(SyncPbShotInfo& master, unsigned long curNative, unsigned long& masterPos,
                  SyncPbShotInfo& slave, unsigned long& slaveOffset);
  ///@}

  /// @name Seek position exchange
  ///@{

  /// Master: writes "Cmd_Seek": "[PARAM] <first> <second>" and, when `info`
  /// is given, "[FROMTO]" with its five values. 0 written, -1 not.
  int SetMasterSeekPos(unsigned long first, unsigned long second, FromToInfo* info);
  /// Slave: reads "Cmd_Seek" into `first`, `second` and, when given, `info`.
  /// 0 once "[PARAM]" was read, -1 not or on a bad "[FROMTO]" line.
  int GetSlaveSeekPos(unsigned long& first, unsigned long& second, FromToInfo* info);
  /// The slave's seek answer text: "[PARAM] <number>" and
  /// "[SEEKINFO] <total> <current>".
  std::string GetSeekInfo(int number, unsigned long total, unsigned long current);
  /// Master: reads the slave's seek answer (completion file `path`) into
  /// `total` and `current`. 0 read, -1 not.
  int GetSeekInfoResp(const char* path, unsigned long& total, unsigned long& current);
  ///@}

  /// @name Single-value notifications
  /// Each writer replaces the command file of its type with "[CMD]" and one
  /// "[PARAM]" line (0 written, -1 not); its reader takes the "[PARAM]" line
  /// back on the other side (0 taken, -1 not, outputs untouched).
  ///@{

  /// Writes `value` into the command file of `type`.
  int SetParamULong(LK_CMD_TYPE type, unsigned long value);
  /// Reads `value` from the command file of `type`.
  int GetParamULong(LK_CMD_TYPE type, unsigned long& value);
  /// Master: writes the stride type into "N_StrideType".
  int SetStrideTypeOfMaster(int strideType);
  /// Slave: reads the stride type from "N_StrideType".
  int GetStrideTypeOfMaster(int& strideType);
  /// Master: writes the shot identifier (one word) and a number into
  /// "N_ShotUmid".
  int SetShotUmidForSlave(std::string umid, int number);
  /// Slave: reads the shot identifier and its number from "N_ShotUmid".
  int GetShotUmidForSlave(std::string& umid, int& number);
  /// Master: writes two words of recording information into "N_RecInfo".
  int SetMasterRecInfo(std::string first, std::string second);
  /// Slave: reads the two words from "N_RecInfo".
  int GetMasterRecInfo(std::string& first, std::string& second);
  ///@}

  /// @name Recording settings
  ///@{

  /// Writes the settings text (one word, settings separated by commas) into
  /// "N_BESetting". 0 written, -1 not.
  int SetBESetting(std::string& setting);
  /// Reads "N_BESetting"; true when its text differs from the last one
  /// accepted, and then `settings` holds its non-empty comma-separated words.
  /// False for a repeat, a missing file or no "[PARAM]" line (`settings`
  /// untouched).
  bool IsChangeBESetting(std::vector<std::string>& settings);
  ///@}

 protected:
  CLkLog* m_pLog;           ///< The link log every member writes to.
  std::string m_beSetting;  ///< The last settings text accepted as a change.
};

#endif  // CAMLINK_LINK_UTIL_H_
