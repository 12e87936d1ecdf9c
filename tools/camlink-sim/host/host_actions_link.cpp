// Host actions of the command link: roles, commands and their waits, answers,
// and the transport's fault rules.

#include <stdlib.h>

#include <limits.h>
#include <stdexcept>

#include "host/camera_host.h"
#include "hostsim/sim_log.h"

namespace camsim {
namespace {

// Returns "(unset)" when getenv finds no such variable, so the Role reply shows an absent variable
// rather than building a string from a null pointer.
std::string EnvText(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "(unset)";
}

}  // namespace

// Marks the type as awaited before SetCmdQueue, because the slave's answer may arrive before
// SetCmdQueue returns; WaitCommand later reads this mark to report the whole exchange time.
Record CameraHost::SendCommand(LK_CMD_TYPE type, const std::string& param, const std::string& call) {
  LinkQueue q = LinkQueue();
  q.type = type;
  // Noted before the file leaves: the answer may come back at once.
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaited[type] = NowNs();
  }
  int result = m_mgr.SetCmdQueue(q, param);
  Record reply = Reply(call, result);
  // If queuing failed or IsCmdQueue finds no entry of this type, no answer will come, so the mark
  // is removed; otherwise WaitCommand would report an exchange time for a command that never left.
  if (result != 0 || m_mgr.IsCmdQueue(q) == 0) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaited.erase(type);
    return reply;
  }
  // The timeout is read from q only after SetCmdQueue has filled it in, and the command file named
  // by the type is then carried to the other side.
  reply.Set("timeout", q.timeout);
  CarryInto(reply, TypeName(type));
  return reply;
}

Record CameraHost::Answer(LK_CMD_TYPE type, const std::string& text, const std::string& call) {
  int result = m_link.SetResp(type, text);
  Record reply = Reply(call, result);
  // A completion file's name is the type's name with ".cmp" appended; it is carried only when
  // SetResp succeeded.
  if (result == 0) CarryInto(reply, TypeName(type) + ".cmp");
  return reply;
}

void CameraHost::RegisterLinkActions() {
  Add("Role", [this](const Args&) {
    // Reports how the link read MODE3D and MODESYNC, next to the variables' current values, so a
    // role that differs from the environment shows up in one reply.
    return Reply("SetMachineIdFromEnv() with MODE3D=" + EnvText("MODE3D") +
                     " MODESYNC=" + EnvText("MODESYNC"),
                 0)
        .Set("Is3DMode", m_link.Is3DMode())
        .Set("IsSyncPbMode", m_link.IsSyncPbMode())
        .Set("IsMaster", m_link.IsMaster())
        .Set("IsSlave", m_link.IsSlave())
        .Set("IsSyncPbMaster", m_link.IsSyncPbMaster())
        .Set("IsSyncPbSlave", m_link.IsSyncPbSlave())
        .Set("slots", CLinkMgr::GetTotalSlotNum());
  });

  // SendCommand TYPE [PARAM-TEXT]: TYPE is a name or a number.
  Add("SendCommand", [this](const Args& a) {
    LK_CMD_TYPE type = ParseType(a.Text(0));
    std::string param = a.Count() > 1 ? a.Text(1) : "";
    // The parameter text appears quoted in the call string only when one was given.
    std::string call = "SetCmdQueue(" + TypeName(type) + (param.empty() ? "" : ", \"" + param + "\"") + ")";
    return SendCommand(type, param, call);
  });

  Add("WaitCommand", [this](const Args& a) {
    LinkQueue q = LinkQueue();
    q.type = ParseType(a.Text(0));
    int64_t begun = NowNs();
    int result = m_link.WaitCmdQueue(q);
    int64_t now = NowNs();
    // "waited" counts from this action's start only. The "exchange" value below counts from when
    // SendCommand marked the type, so it also includes the time before this wait began.
    Record reply = Reply("WaitCmdQueue(" + TypeName(q.type) + ")", result)
                       .Set("resp", q.resp)
                       .Set("respSub", q.respSub)
                       .Set("error", q.error)
                       .Set("waited", now - begun);
    // The lock is taken only after the wait returns, so a long wait never blocks other actions
    // that need m_mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto sent = m_awaited.find(q.type);
    if (sent != m_awaited.end()) {
      reply.Set("exchange", now - sent->second);
      // Erasing the mark means a later wait on the same type reports no exchange time unless the
      // command is sent again.
      m_awaited.erase(sent);
    }
    return reply;
  }, true);

  Add("DeleteCommand", [this](const Args& a) {
    LinkQueue q = LinkQueue();
    q.type = ParseType(a.Text(0));
    return Reply("DeleteCmdQueue(" + TypeName(q.type) + ")", m_link.DeleteCmdQueue(q));
  });

  Add("WaitRequest", [this](const Args& a) {
    LinkQueue q = LinkQueue();
    q.type = ParseType(a.Text(0));
    int64_t begun = NowNs();
    int result = m_mgr.WaitRequest(q);
    return Reply("WaitRequest(" + TypeName(q.type) + ")", result).Set("waited", NowNs() - begun);
  }, true);

  // Answer TYPE RESP [RESPSUB]: the slave's result form of a completion file.
  Add("Answer", [this](const Args& a) {
    LK_CMD_TYPE type = ParseType(a.Text(0));
    int resp = static_cast<int>(a.IntIn(1, INT_MIN, INT_MAX));
    // Without a third argument LK_NO_RESPSUB is passed, and the call string shows it as "none".
    unsigned long respSub = a.Count() > 2 ? a.ULong(2) : LK_NO_RESPSUB;
    int result = m_link.SetResp(type, resp, respSub);
    Record reply = Reply("SetResp(" + TypeName(type) + ", " + std::to_string(resp) +
                             (respSub == LK_NO_RESPSUB ? std::string(", none") : ", " + std::to_string(respSub)) +
                             ")",
                         result);
    if (result == 0) CarryInto(reply, TypeName(type) + ".cmp");
    return reply;
  });

  // SendRawFile NAME CONTENT: a file the host writes itself, carried like any other.
  Add("SendRawFile", [this](const Args& a) {
    const std::string& name = a.Text(0);
    // Only names the transport accepts as exchange files may be written, so this action cannot
    // write arbitrary paths.
    if (!m_transport.IsExchangeFile(name)) throw std::invalid_argument("not an exchange file: " + name);
    // Never through a link or into a FIFO someone planted under the name.
    bool written = WriteWholeFile(PathOf(name), a.Text(1));
    Record reply = Reply("host writes " + name, written ? 0 : -1);
    if (written) CarryInto(reply, name);
    return reply;
  });

  Add("DropNext", [this](const Args& a) {
    // The transfer error number may be any int and is passed through unchanged.
    bool taken = m_transport.DropNext(a.Text(0), static_cast<int>(a.IntIn(1, INT_MIN, INT_MAX)));
    return Reply("transport: drop the next " + a.Text(0) + " (transfer error " + a.Text(1) + ")", taken ? 0 : -1);
  });

  Add("CorruptNext", [this](const Args& a) {
    bool taken = m_transport.CorruptNext(a.Text(0), a.Text(1), a.Text(2));
    return Reply("transport: corrupt the next " + a.Text(0), taken ? 0 : -1);
  });

  // LogCount TEXT: library log lines holding TEXT, so far.
  Add("LogCount", [](const Args& a) {
    // The count of matching log lines is returned in the reply's result slot.
    return Reply("host log: lines with \"" + a.Text(0) + "\"",
                 hostsim::SimLog::CountContaining(a.Text(0)));
  });
}

}  // namespace camsim
