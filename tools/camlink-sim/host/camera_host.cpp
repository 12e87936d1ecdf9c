#include "host/camera_host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <stdexcept>

#include "transport/exchange_names.h"

namespace camsim {
namespace {

const int kReplyTimeoutMs = 10000;
// Each wait is a thread until the camera ends; a run needs a handful.
const size_t kMaxWaits = 64;
const long kTypeSlack = 16;

// The role as the facade's queries tell it, to build the matching recording.
LK_MACHINE_ID RoleOf(CLinkIF link) {
  if (link.IsMaster()) return LK_MACHINE_3D_MASTER;
  if (link.IsSlave()) return LK_MACHINE_3D_SLAVE;
  if (link.IsSyncPbMaster()) return LK_MACHINE_SYNCPB_MASTER;
  if (link.IsSyncPbSlave()) return LK_MACHINE_SYNCPB_SLAVE;
  return LK_MACHINE_NONE;
}

}  // namespace

const std::string& Args::Text(size_t i) const {
  if (i >= m_words.size()) throw std::invalid_argument("argument " + std::to_string(i + 1) + " missing");
  return m_words[i];
}

long Args::Int(size_t i) const {
  const std::string& text = Text(i);
  char* end = nullptr;
  errno = 0;
  long value = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE) throw std::invalid_argument("not a number: " + text);
  return value;
}

long Args::IntIn(size_t i, long low, long high) const {
  long value = Int(i);
  if (value < low || value > high) {
    throw std::invalid_argument(Text(i) + " is not within " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

unsigned long Args::ULongUpTo(size_t i, unsigned long high) const {
  unsigned long value = ULong(i);
  if (value > high) {
    throw std::invalid_argument(Text(i) + " is not within 0 to " + std::to_string(high));
  }
  return value;
}

unsigned long Args::ULong(size_t i) const {
  const std::string& text = Text(i);
  char* end = nullptr;
  errno = 0;
  unsigned long value = strtoul(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE) {
    throw std::invalid_argument("not an unsigned number: " + text);
  }
  return value;
}

CameraHost::CameraHost(const CameraConfig& config, CLinkMgr& mgr)
    : m_config(config),
      m_mgr(mgr),
      m_library(RoleOf(m_link)),
      m_reporter(config.controlFd, config.verboseLog),
      m_transport(config.linkFd, config.dir, config.name, config.peer, m_reporter) {
  m_transport.AcceptOnly(ExchangeFileNames(m_mgr));
  RegisterActions();
}

CameraHost::~CameraHost() {
  // A master wait still running ends once its entry is gone; a slave's
  // WaitRequest runs out by itself (the simulator kills a camera that takes
  // too long).
  if (IsMasterSide()) {
    for (int type = LK_CMD_PL; type <= LK_CMD_SERVICELOG; ++type) {
      LinkQueue q = LinkQueue();
      q.type = static_cast<LK_CMD_TYPE>(type);
      m_link.DeleteCmdQueue(q);
    }
  }
  for (std::thread& wait : m_waits) {
    if (wait.joinable()) wait.join();
  }
}

bool CameraHost::IsMasterSide() const {
  CLinkIF link = m_link;
  return link.IsMaster() || link.IsSyncPbMaster();
}

void CameraHost::RegisterActions() {
  RegisterLinkActions();
  RegisterCardActions();
  Register3DActions();
  RegisterSyncActions();
  RegisterNotificationActions();
  RegisterChaosActions();
}

void CameraHost::Add(const std::string& name, Action action, bool background) {
  m_actions[name] = ActionEntry{std::move(action), background};
}

Record CameraHost::Reply(const std::string& call, int code) {
  return Record("reply").Set("call", call).Set("code", code);
}

LK_CMD_TYPE CameraHost::ParseType(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  long number = strtol(text.c_str(), &end, 10);
  // A number names a type directly, one out of the table too (to see the
  // library refuse it), within a small range.
  if (!text.empty() && *end == '\0') {
    if (errno == ERANGE || number < -kTypeSlack || number > LK_CMD_TYPE_NUM + kTypeSlack) {
      throw std::invalid_argument("no such type: " + text);
    }
    return static_cast<LK_CMD_TYPE>(number);
  }
  std::string name = text;
  int type = m_mgr.GetCmdType(name);
  if (type == 0 && text != "none") throw std::invalid_argument("no such type: " + text);
  return static_cast<LK_CMD_TYPE>(type);
}

std::string CameraHost::TypeName(LK_CMD_TYPE type) {
  LinkQueue q = LinkQueue();
  q.type = type;
  std::string name = m_mgr.GetCmdName(q);
  return name.empty() ? "type " + std::to_string(type) : name;
}

void CameraHost::SendReaction(Record reaction) {
  m_reporter.ForwardLog();
  m_reporter.Send(reaction.Set("at", NowNs()));
}

void CameraHost::CarryInto(Record& reply, const std::string& name) {
  int error = 0;
  CarryReport report = m_hostile.Carry(name, &error);
  reply.Set("carried", report.outcome).Set("copies", report.copies);
  if (report.released > 0) reply.Set("released", report.released);
  if (report.outcome == "damaged") {
    reply.Set("damage", report.damage.what).Set("withinValue", report.damage.withinValue)
        .Set("damageKind", FaultKindName(report.fault));
  }
  // The master's host learns of its own lost command from its transport and
  // reports the failed exchange, naming the completion file it expected. A
  // loss without a word it cannot know of: its own deadline ends the wait.
  bool lostCommand = report.outcome == "dropped" && error != 0 && IsMasterSide() &&
                     name.compare(0, 4, "Cmd_") == 0 && name.find('.') == std::string::npos;
  if (lostCommand) ReactToLostCompletion(name + ".cmp", error);
}

Record CameraHost::Run(const ActionEntry& entry, const std::string& name, const Args& args) {
  try {
    return entry.run(args);
  } catch (const std::exception& e) {
    return Reply(name, -999).Set("error", std::string("bad request: ") + e.what());
  }
}

bool CameraHost::Blocks(const std::string& action) const {
  auto found = m_actions.find(action);
  return found != m_actions.end() && (found->second.background || action == "WaitWithin");
}

void CameraHost::Handle(const Message& request) {
  // ["call", id, action, args...]
  const std::string id = request.size() > 1 ? request[1] : "";
  const std::string name = request.size() > 2 ? request[2] : "";
  auto found = m_actions.find(name);
  if (request.size() < 3 || request[0] != "call" || found == m_actions.end()) {
    m_reporter.Send(Reply(name, -999).Set("id", id).Set("error", "no such host action"));
    return;
  }
  Args args(std::vector<std::string>(request.begin() + 3, request.end()));
  const ActionEntry& entry = found->second;
  if (!entry.background) {
    Record reply = Run(entry, name, args);
    m_reporter.ForwardLog();
    m_reporter.Send(reply.Set("id", id));
    return;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_waits.size() >= kMaxWaits) {
    m_reporter.Send(Reply(name, -999).Set("id", id).Set("error", "too many waits"));
    return;
  }
  m_waits.emplace_back([this, &entry, name, args, id] {
    // Told from the waiting thread itself, so that what the simulator does
    // next (deleting the awaited entry, say) meets a wait already under way.
    m_reporter.Send(Record("started").Set("id", id).Set("at", NowNs()));
    Record reply = Run(entry, name, args);
    m_reporter.ForwardLog();
    m_reporter.Send(reply.Set("id", id));
  });
}

void CameraHost::Serve() {
  for (;;) {
    Message request;
    WireResult r = ReceiveMessage(m_config.controlFd, request, -1, kReplyTimeoutMs);
    if (r != WireResult::kOk) return;  // the simulator went away
    if (!request.empty() && request[0] == "quit") return;
    Handle(request);
  }
}

int RunCamera(const CameraConfig& config) {
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  if (mgr == nullptr) {
    fprintf(stderr, "camlink-sim: %s: the link manager could not be created\n", config.name.c_str());
    return 1;
  }
  // The host reads its role once the manager exists, as a camera does at start.
  mgr->SetMachineIdFromEnv();
  CameraHost host(config, *mgr);
  std::thread arrivals([&host] {
    host.Transport().ReceiveLoop([&host](const Arrival& arrival) {
      // A file from the other camera may be anything: an error in reacting
      // to it is told, and the camera goes on.
      try {
        host.React(arrival);
      } catch (const std::exception& e) {
        host.Transport().Reports().Send(Record("link-error").Set("at", NowNs()).Set("file", arrival.name)
                                            .Set("text", std::string("reacting to the file failed: ") + e.what()));
      }
    });
  });
  host.Serve();
  host.Transport().Stop();
  arrivals.join();
  return 0;
}

}  // namespace camsim
