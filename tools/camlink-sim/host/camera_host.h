#ifndef CAMLINK_SIM_CAMERA_HOST_H_
#define CAMLINK_SIM_CAMERA_HOST_H_

// host/: the host application inside each camera process. The camera host
// (this file) performs the simulator's host actions (host_actions_*.cpp,
// one file per road), reacts to arriving files as a camera application
// does (host_reactions.cpp), and on the slave can serve commands by itself
// (host_serve.cpp). Its clip library (camera_library.h) is built from the
// material each camera holds (recording.h).
//
// The host application of one simulated camera, inside its own process. It
// loads libcamlink with the role its environment gives, keeps its in-memory
// clip library, and
//   - performs the host actions the simulator asks for (one library call, or
//     the few calls a camera makes for one purpose), answering each with a
//     reply record;
//   - runs the blocking waits (WaitCmdQueue, WaitRequest) on threads of
//     their own, as a camera does;
//   - carries the files its library wrote to the other camera, and reacts to
//     arriving files as the host does: RequestCmd on the slave, RespCmd on
//     the master, the card readers and the notification readers.

#include <stdint.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "chaos/hostile_link.h"
#include "host/camera_library.h"
#include "transport/link_transport.h"
#include "transport/record.h"
#include "transport/reporter.h"

namespace camsim {

struct CameraConfig {
  std::string name;  // "master" or "slave"
  std::string peer;
  std::string dir;   // the camera's exchange directory (LK_FILE_DIR)
  int controlFd;     // to the simulator
  int linkFd;        // to the other camera
  bool verboseLog;   // pass on every library log line, not only warnings and errors
};

// Runs the camera until the simulator says quit or goes away; the process's
// exit code.
int RunCamera(const CameraConfig& config);

// The arguments of a host action; a missing or malformed one throws
// std::invalid_argument, which the camera answers as a failed request.
class Args {
 public:
  explicit Args(std::vector<std::string> words) : m_words(std::move(words)) {}
  size_t Count() const { return m_words.size(); }
  const std::string& Text(size_t i) const;
  long Int(size_t i) const;
  unsigned long ULong(size_t i) const;
  // A number that must lie within [low, high]: the host narrows it to the
  // type the library takes, and the text may come from another machine.
  long IntIn(size_t i, long low, long high) const;
  unsigned long ULongUpTo(size_t i, unsigned long high) const;

 private:
  std::vector<std::string> m_words;
};

class CameraHost {
 public:
  CameraHost(const CameraConfig& config, CLinkMgr& mgr);
  ~CameraHost();

  // Serves the simulator's requests until it says quit or goes away.
  void Serve();
  // What the host does with a file that arrived from the other camera.
  void React(const Arrival& arrival);
  LinkTransport& Transport() { return m_transport; }
  // Performs one request ["call", id, action, args...] as Serve does; the
  // reply goes to the simulator. A blocking wait starts on its own thread.
  void Handle(const Message& request);
  // Whether the action blocks (its reply comes when a wait ends).
  bool Blocks(const std::string& action) const;

 private:
  using Action = std::function<Record(const Args&)>;
  struct ActionEntry {
    Action run;
    bool background;  // a blocking wait, run on a thread of its own
  };

  void RegisterActions();
  void RegisterLinkActions();
  void RegisterCardActions();
  void Register3DActions();
  void RegisterSyncActions();
  void RegisterNotificationActions();
  void RegisterChaosActions();
  void Add(const std::string& name, Action action, bool background = false);
  Record Run(const ActionEntry& entry, const std::string& name, const Args& args);

  // Reply helpers.
  static Record Reply(const std::string& call, int code);
  // Sends a written file on, noting in the reply how that went. The master
  // reports a lost command itself (RespCmd with the transfer error).
  void CarryInto(Record& reply, const std::string& name);
  // SetCmdQueue and, when something was queued, the carrying of the command file.
  Record SendCommand(LK_CMD_TYPE type, const std::string& param, const std::string& call);
  Record Answer(LK_CMD_TYPE type, const std::string& text, const std::string& call);
  LK_CMD_TYPE ParseType(const std::string& text);
  std::string TypeName(LK_CMD_TYPE type);
  std::string PathOf(const std::string& name) const { return m_config.dir + "/" + name; }
  bool IsMasterSide() const;
  void SendReaction(Record reaction);

  // Reactions to arrived files.
  void ReactToCompletion(const std::string& name, LK_CMD_TYPE type);
  void ReactToLostCompletion(const std::string& name, int error);
  void ReactToNotification(const std::string& name, LK_CMD_TYPE type);
  void ReactToCommand(const std::string& name);
  void ReadCardInfo(const std::string& name);
  void ReadCardStat(const std::string& name);
  // The slave host serving a command at once, as a camera application does:
  // reads it, carries it out (a delete or salvage only once), answers.
  void ServeCommand(LK_CMD_TYPE type, Record& reaction);
  void ServeDelete(Record& reaction);
  void ServeSalvage(Record& reaction);
  void ServeAnswer(LK_CMD_TYPE type, Record& reaction);
  void AnswerInto(Record& reaction, LK_CMD_TYPE type, int resp, unsigned long respSub);
  void AnswerTextInto(Record& reaction, LK_CMD_TYPE type, const std::string& text);

  CameraConfig m_config;
  CLinkMgr& m_mgr;
  CLinkIF m_link;
  CameraLibrary m_library;
  Reporter m_reporter;
  LinkTransport m_transport;
  HostileLink m_hostile{m_transport};
  std::map<std::string, ActionEntry> m_actions;

  // Host state shared by the serving thread, the arrival thread and the waits.
  std::mutex m_mutex;
  std::map<int, int64_t> m_awaited;  // master: commands sent, and when
  SyncPbShotInfo m_slaveShot{};       // master: the slave's shot as last answered
  bool m_haveSlaveShot = false;
  int m_requestedShot = 0;            // slave: the shot number last asked for
  CClip m_foundForDelete;             // slave: the clip a delete command names
  std::vector<std::thread> m_waits;
  // Slave, serving commands by itself: what it has carried out since the
  // simulator last said a new operation begins, and how often.
  std::atomic<bool> m_autoServe{false};
  std::map<std::string, int> m_done;      // operation -> the result it answered
  std::map<std::string, int> m_carriedOut;
  unsigned long m_served = 0;
  int m_ownVersion[2] = {0, 0};  // which card each slot holds, as last reported
};

}  // namespace camsim

#endif  // CAMLINK_SIM_CAMERA_HOST_H_
