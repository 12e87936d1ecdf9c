// What the host does when a file arrives from the other camera: the slave
// hands command files to RequestCmd, the master hands completion files (or
// their loss) to RespCmd, and each side reads the card texts and
// notifications meant for it. Each call goes to the simulator as a reaction.

#include "host/camera_host.h"
#include "host/recording.h"

namespace camsim {
namespace {

// Builds the record every reaction is sent as. Code -1 marks an arrival this side ignores rather
// than a library result.
Record Reaction(const std::string& file, const std::string& function, const std::string& call, int code) {
  return Record("reaction").Set("file", file).Set("fn", function).Set("call", call).Set("code", code);
}

}  // namespace

// Arrivals are told apart in a fixed order. A lost file goes straight to RespCmd with its error.
// Next, a completion file is recognised by its name. Anything else is a notification or a command,
// decided by its type value.
void CameraHost::React(const Arrival& arrival) {
  const std::string& name = arrival.name;
  if (arrival.lost) {
    ReactToLostCompletion(name, arrival.error);
    return;
  }
  if (IsCompletionFile(name)) {
    // Drops the four-character suffix, for example "Cmd_Q7Stat.cmp" becomes "Cmd_Q7Stat", so
    // GetCmdType sees the bare type name.
    std::string typeName = name.substr(0, name.size() - 4);
    ReactToCompletion(name, static_cast<LK_CMD_TYPE>(m_mgr.GetCmdType(typeName)));
    return;
  }
  std::string typeName = name;
  LK_CMD_TYPE type = static_cast<LK_CMD_TYPE>(m_mgr.GetCmdType(typeName));
  // Every type value from LK_NOTIFY_Q7INF upward is treated as a notification and everything below
  // as a command, so this depends on the order of the enumeration.
  if (type >= LK_NOTIFY_Q7INF) {
    ReactToNotification(name, type);
  } else {
    ReactToCommand(name);
  }
}

void CameraHost::ReactToCommand(const std::string& name) {
  if (IsMasterSide()) {
    SendReaction(Reaction(name, "none", "a master takes no commands: ignored", -1));
    return;
  }
  std::string path = PathOf(name);
  LinkQueue q = LinkQueue();
  // RequestCmd takes a writable char pointer, so it is given the buffer of this local copy of the
  // path.
  int result = m_mgr.RequestCmd(&path[0], q);
  Record reaction = Reaction(name, "RequestCmd", "RequestCmd(" + name + ")", result)
                        .Set("type", TypeName(q.type));
  // Serving runs only on a successful read and writes its answer fields into the same reaction
  // record, so one record reports both the read and the answer.
  if (m_autoServe && result == 0) ServeCommand(q.type, reaction);
  SendReaction(reaction);
}

void CameraHost::ReactToCompletion(const std::string& name, LK_CMD_TYPE type) {
  if (!IsMasterSide()) {
    SendReaction(Reaction(name, "none", "a slave awaits no answers: ignored", -1));
    return;
  }
  bool awaited;
  {
    // m_awaited is shared with the sending actions, so it is read under the mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    awaited = m_awaited.count(type) != 0;
  }
  std::string path = PathOf(name);
  // Card texts also come unasked, whenever the slave's cards change; only an
  // answer to a command this host sent goes to RespCmd.
  if (awaited || (type != LK_CMD_Q7INF && type != LK_CMD_Q7STAT)) {
    LinkQueue q = LinkQueue();
    int result = m_mgr.RespCmd(&path[0], q, 0);
    SendReaction(Reaction(name, "RespCmd", "RespCmd(" + name + ", error 0)", result)
                     .Set("type", TypeName(q.type))
                     .Set("resp", q.resp)
                     .Set("respSub", q.respSub));
  }
  // Card texts are read whether or not they were awaited, after any RespCmd.
  if (type == LK_CMD_Q7INF) ReadCardInfo(name);
  if (type == LK_CMD_Q7STAT) ReadCardStat(name);
  if (type == LK_CMD_SHOTINF) {
    SyncPbShotInfo info = SyncPbShotInfo();
    int result = m_mgr.GetShotInfoResp(path.c_str(), &info);
    // Only a successful read replaces the stored slave shot and sets m_haveSlaveShot, which
    // CheckSyncPb requires. The reaction is sent in either case.
    if (result == 0) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_slaveShot = info;
      m_haveSlaveShot = true;
    }
    SendReaction(Reaction(name, "GetShotInfoResp", "GetShotInfoResp(" + name + ")", result)
                     .Set("duration", info.duration)
                     .Set("codec", info.codecNo)
                     .Set("frameRate", info.frameRate)
                     .Set("listNo", info.listNo));
  }
  if (type == LK_CMD_SEEK) {
    unsigned long total = 0, current = 0;
    int result = m_mgr.GetSeekInfoResp(path.c_str(), total, current);
    SendReaction(Reaction(name, "GetSeekInfoResp", "GetSeekInfoResp(" + name + ")", result)
                     .Set("total", total)
                     .Set("current", current));
  }
}

void CameraHost::ReactToLostCompletion(const std::string& name, int error) {
  if (!IsMasterSide()) {
    SendReaction(Reaction(name, "none", "lost " + name + ": a slave awaits no answers", -1));
    return;
  }
  std::string path = PathOf(name);
  LinkQueue q = LinkQueue();
  // Unlike a received completion, the arrival's own error code is passed to RespCmd, and the
  // reaction reports the error the queue entry ends up with.
  int result = m_mgr.RespCmd(&path[0], q, error);
  SendReaction(Reaction(name, "RespCmd", "RespCmd(" + name + ", error " + std::to_string(error) + ")", result)
                   .Set("type", TypeName(q.type))
                   .Set("resp", q.resp)
                   .Set("error", q.error));
}

void CameraHost::ReadCardInfo(const std::string& name) {
  std::string path = PathOf(name);
  // One record per slot, zeroed so that an unfilled slot holds no stale values.
  _CARD_INFO info[2] = {};
  _CARD_STATUS status[2] = {};
  int mask = m_mgr.GetExtCardInfo(&path[0], info, status);
  Record reaction = Reaction(name, "GetExtCardInfo", "GetExtCardInfo(" + name + ")", mask);
  for (int slot = 0; slot < 2; ++slot) {
    // A negative mask skips both slots. Otherwise bit `slot` says that slot's record was filled;
    // for example, mask 2 reports only card1.
    if (mask > 0 && (mask & (1 << slot)) != 0) {
      reaction.Set("card" + std::to_string(slot), CardSummary(info[slot], status[slot]));
    }
  }
  SendReaction(reaction);
}

void CameraHost::ReadCardStat(const std::string& name) {
  std::string path = PathOf(name);
  _CARD_STATUS status[2] = {};
  int mask = m_mgr.GetExtCardStat(&path[0], status);
  Record reaction = Reaction(name, "GetExtCardStat", "GetExtCardStat(" + name + ")", mask);
  for (int slot = 0; slot < 2; ++slot) {
    // Same mask rule as ReadCardInfo: only slots whose bit is set are reported.
    if (mask > 0 && (mask & (1 << slot)) != 0) {
      reaction.Set("status" + std::to_string(slot), StatusSummary(status[slot]));
    }
  }
  SendReaction(reaction);
}

void CameraHost::ReactToNotification(const std::string& name, LK_CMD_TYPE type) {
  switch (type) {
    case LK_NOTIFY_Q7INF: ReadCardInfo(name); return;
    case LK_NOTIFY_Q7STAT: ReadCardStat(name); return;
    case LK_NOTIFY_STRIDETYPE: {
      int stride = -1;
      int result = m_mgr.GetStrideTypeOfMaster(stride);
      SendReaction(Reaction(name, "GetStrideTypeOfMaster", "GetStrideTypeOfMaster()", result)
                       .Set("stride", stride));
      return;
    }
    case LK_NOTIFY_SHOTUMID: {
      std::string umid;
      int number = -1;
      int result = m_mgr.GetShotUmidForSlave(umid, number);
      SendReaction(Reaction(name, "GetShotUmidForSlave", "GetShotUmidForSlave()", result)
                       .Set("umid", umid)
                       .Set("number", number));
      return;
    }
    case LK_NOTIFY_RECINFO: {
      std::string first, second;
      int result = m_mgr.GetMasterRecInfo(first, second);
      SendReaction(Reaction(name, "GetMasterRecInfo", "GetMasterRecInfo()", result)
                       .Set("first", first)
                       .Set("second", second));
      return;
    }
    case LK_NOTIFY_BESETTING: {
      std::vector<std::string> settings;
      // The code reports 1 when the setting changed and 0 otherwise. The settings are joined with
      // single spaces.
      bool changed = m_mgr.IsChangeBESetting(settings);
      std::string words;
      for (const std::string& word : settings) words += (words.empty() ? "" : " ") + word;
      SendReaction(Reaction(name, "IsChangeBESetting", "IsChangeBESetting()", changed ? 1 : 0)
                       .Set("settings", words));
      return;
    }
    // Every other notification type carries one unsigned number, matching SendParam on the sending
    // side.
    default: {
      unsigned long value = 0;
      int result = m_mgr.GetParamULong(type, value);
      SendReaction(Reaction(name, "GetParamULong", "GetParamULong(" + name + ")", result)
                       .Set("value", value));
      return;
    }
  }
}

}  // namespace camsim
