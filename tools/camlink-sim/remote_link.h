#ifndef CAMLINK_SIM_REMOTE_LINK_H_
#define CAMLINK_SIM_REMOTE_LINK_H_

// The two camera programs of a run across two machines. For every scenario
// the master program opens two connections to the slave program: the
// control stream, on which the scenario's host actions go to the slave
// camera and its reports come back, and the link stream, on which the two
// cameras carry their files. A short handshake on the control stream names
// the scenario's mode and measures the difference of the two clocks; the
// slave program starts a fresh camera for each scenario and passes control
// messages on to it only once they pass the control gate.

#include <stdint.h>

#include <functional>
#include <string>

#include "net_link.h"
#include "record.h"
#include "wire.h"

namespace camsim {

struct NetTimeouts {
  int connectMs = 30000;        // the master trying to reach the slave program
  int handshakeMs = 10000;      // each handshake message and the link connection
  int masterArriveMs = 300000;  // the slave program waiting for a master's next scenario
  // Nothing from the master during a scenario: longer than the master's
  // longest quiet wait, the library's 60-second time-out.
  int masterSilentMs = 150000;
};

// Master side: the slave program ready for a scenario in the given mode,
// the two streams open. False with `error` filled.
bool OpenRemoteSlave(const Endpoint& slave, bool syncRoles, const NetTimeouts& timeouts,
                     int& controlFd, int& linkFd, std::string& error);

// Master side: asks the remote camera to quit and waits up to `graceMs` for
// its exit status; -1 when none came. Closes `controlFd`.
int StopRemoteCamera(int& controlFd, int graceMs);

// Master side: tells the slave program the run is over.
void SayGoodbye(const Endpoint& slave, const NetTimeouts& timeouts);

enum class MasterAsks { kScenario, kGoodbye, kRefused, kNobody };

struct ScenarioStart {
  bool syncRoles = false;
  int64_t clockDeltaNs = 0;  // what to add to this machine's clock
  int controlFd = -1;
  int linkFd = -1;
};

// Slave side: waits for the master's next scenario. kRefused (with `error`)
// for a connection that did not follow the handshake, kNobody when no
// master came in time.
MasterAsks AcceptMaster(int listenFd, const NetTimeouts& timeouts, ScenarioStart& start,
                        std::string& error);

enum class RelayEnd { kQuit, kMasterGone, kMasterSilent, kCameraGone, kInterrupted };

// Slave side: passes control messages from the master (`netFd`) to the
// camera and the camera's reports back, until the master says quit or one
// side goes away or the master falls silent. Every report the camera sends
// and every refused message is shown to `seen`. `why` tells how it ended.
RelayEnd RelayControl(int netFd, int cameraFd, const NetTimeouts& timeouts,
                      const std::function<void(const Record&)>& seen, std::string& why);

// Slave side: the camera's exit status, for the master.
void SendCameraEnd(int netFd, int status);

}  // namespace camsim

#endif  // CAMLINK_SIM_REMOTE_LINK_H_
