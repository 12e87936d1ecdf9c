// Host actions that send one-way notifications: single values, the shot
// identifier, the recording information and the recording settings.

#include <limits.h>

#include "host/camera_host.h"

namespace camsim {

// Each action runs one library setter and replies with the call text and its result; the `send`
// helper carries the named notification file into the reply only when the result is 0, so a failed
// setter sends no file.
void CameraHost::RegisterNotificationActions() {
  auto send = [this](const std::string& call, int result, const std::string& file) {
    Record reply = Reply(call, result);
    if (result == 0) CarryInto(reply, file);
    return reply;
  };

  Add("SendStrideType", [this, send](const Args& a) {
    // The number is taken within int's full range before the cast to int.
    return send("SetStrideTypeOfMaster(" + a.Text(0) + ")",
                m_mgr.SetStrideTypeOfMaster(static_cast<int>(a.IntIn(0, INT_MIN, INT_MAX))), "N_StrideType");
  });

  Add("SendShotUmid", [this, send](const Args& a) {
    return send("SetShotUmidForSlave(" + a.Text(0) + ", " + a.Text(1) + ")",
                m_mgr.SetShotUmidForSlave(a.Text(0), static_cast<int>(a.IntIn(1, INT_MIN, INT_MAX))), "N_ShotUmid");
  });

  Add("SendRecInfo", [this, send](const Args& a) {
    return send("SetMasterRecInfo(" + a.Text(0) + ", " + a.Text(1) + ")",
                m_mgr.SetMasterRecInfo(a.Text(0), a.Text(1)), "N_RecInfo");
  });

  // SendParam TYPE VALUE: any notification type's single number.
  Add("SendParam", [this, send](const Args& a) {
    // The notification file is named after the type itself, so TypeName(type) serves as both the
    // call text and the file to carry.
    LK_CMD_TYPE type = ParseType(a.Text(0));
    return send("SetParamULong(" + TypeName(type) + ", " + a.Text(1) + ")",
                m_mgr.SetParamULong(type, a.ULong(1)), TypeName(type));
  });

  Add("SendBESetting", [this, send](const Args& a) {
    // The setting is read once and used for both the call text and the setter.
    std::string setting = a.Text(0);
    return send("SetBESetting(" + setting + ")", m_mgr.SetBESetting(setting), "N_BESetting");
  });
}

}  // namespace camsim
