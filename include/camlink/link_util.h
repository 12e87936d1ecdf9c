#ifndef CAMLINK_LINK_UTIL_H_
#define CAMLINK_LINK_UTIL_H_

#include <string>
#include <utility>
#include <vector>

#include "camlink/export.h"
#include "camlink/lk_types.h"

class CLkLog;
class CClip;
class CShot;
namespace q7_middle_clip_manager {
class CRoot;
}

// Operations on command names, file paths and parameter files that need no
// link-manager state. CLinkMgr derives from it.
class CAMLINK_API CLinkUtil {
 public:
  CLinkUtil();

  // Command names and paths.
  std::string GetCmdName(LinkQueue& q);
  int GetCmdType(std::string& name);
  std::string GetCmdFilePath(LinkQueue& q);
  std::string GetRespCmdFilePath(LinkQueue& q);

  // Clip search.
  bool SearchClip(q7_middle_clip_manager::CRoot** roots, CClip& clip, unsigned long slot,
                  std::string& name, unsigned long duration);

  // Clip command parameters (delete and salvage).
  int SetDelClip(CClip* clip, LK_CMD_PARAM_TYPE param);
  int GetSlaveDelClip(q7_middle_clip_manager::CRoot** roots, CClip& clip,
                      LK_CMD_PARAM_TYPE& param);
  int SetSalvageClip(std::vector<std::pair<unsigned long, std::string>>* clips,
                     unsigned long value, LK_CMD_PARAM_TYPE param);
  int GetSlaveSalvageClip(std::vector<std::pair<unsigned long, std::string>>& clips,
                          unsigned long& value, LK_CMD_PARAM_TYPE& param);
  int GetSlaveClipCmdParam(LK_CMD_TYPE type, LK_CMD_PARAM_TYPE& param);

  // Synchronized playback: shot information and the start decision.
  int GetSyncPbShotInfo(CShot& shot, SyncPbShotInfo& info);
  std::string GetShotInfoParam(int number);
  std::string GetShotInfo(SyncPbShotInfo& info, int number);
  int GetSlaveShotInfo(int& number);
  int GetShotInfoResp(const char* path, SyncPbShotInfo* info);
  int CheckSyncPb(SyncPbShotInfo& master, unsigned long curNative, unsigned long& masterPos,
                  SyncPbShotInfo& slave, unsigned long& slaveOffset);

  // Seek position exchange.
  int SetMasterSeekPos(unsigned long first, unsigned long second, FromToInfo* info);
  int GetSlaveSeekPos(unsigned long& first, unsigned long& second, FromToInfo* info);
  std::string GetSeekInfo(int number, unsigned long total, unsigned long current);
  int GetSeekInfoResp(const char* path, unsigned long& total, unsigned long& current);

  // Single-value notifications.
  int SetParamULong(LK_CMD_TYPE type, unsigned long value);
  int GetParamULong(LK_CMD_TYPE type, unsigned long& value);
  int SetStrideTypeOfMaster(int strideType);
  int GetStrideTypeOfMaster(int& strideType);
  int SetShotUmidForSlave(std::string umid, int number);
  int GetShotUmidForSlave(std::string& umid, int& number);
  int SetMasterRecInfo(std::string first, std::string second);
  int GetMasterRecInfo(std::string& first, std::string& second);

  // Recording settings.
  int SetBESetting(std::string& setting);
  bool IsChangeBESetting(std::vector<std::string>& settings);

 protected:
  CLkLog* m_pLog;
  std::string m_beSetting;  // last settings text accepted as a change
};

#endif  // CAMLINK_LINK_UTIL_H_
