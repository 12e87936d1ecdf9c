#ifndef CAMLINK_SIM_REMOTE_LINK_H_
#define CAMLINK_SIM_REMOTE_LINK_H_

// remote/: the two cameras as two programs on two machines. The slave
// program (slave_program.h) listens, lets each connection through its door
// (master_gate.h) only when it proves the run's secret (run_secret.h,
// link_proof.h), and starts a fresh camera per scenario; the master
// program's side (remote_master.h, master_handshake.cpp) drives it. TCP
// streams and their time bounds are in net_link.h; what a camera program
// takes from the network is filtered by control_gate.h; the relay of
// control messages is here, the master's side of the handshake in
// master_handshake.cpp.
//
// The two camera programs of a run across two machines. For every scenario
// the master program opens two connections to the slave program: the
// control stream, on which the scenario's host actions go to the slave
// camera and its reports come back, and the link stream, on which the two
// cameras carry their files. A short handshake on the control stream has
// each side prove the secret to the other over fresh nonces (the slave
// first), names the scenario's mode and measures the difference of the two
// clocks; the link stream joins with a proof bound to the same nonces. The
// slave program starts a fresh camera for each scenario and passes control
// messages on to it only once they pass the control gate.

#include <stdint.h>

#include <functional>
#include <string>

#include "remote/net_link.h"
#include "transport/record.h"
#include "transport/wire.h"

namespace camsim {

struct NetTimeouts {
  int connectMs = 30000;        // the master trying to reach the slave program
  int handshakeMs = 10000;      // each handshake message and the link connection
  int masterArriveMs = 300000;  // the slave program waiting for a master's next scenario
  // Nothing from the master during a scenario: longer than the master's
  // longest quiet wait, the library's 60-second time-out.
  int masterSilentMs = 150000;
  // A master or slave camera that takes none of the bytes waiting for it.
  int stallMs = 10000;
};

// The handshake's messages.
extern const char kGreeting[];
// A clock difference beyond this (about three years) is no bench's.
const int64_t kMaxClockDeltaNs = int64_t(100) * 1000000000 * 1000000;

// Master side: the slave program ready for a scenario in the given mode,
// the two streams open. A handshake the slave program cut is tried again
// until `timeouts.connectMs` has passed. False with `error` filled.
bool OpenRemoteSlave(const Endpoint& slave, const std::string& secret, bool syncRoles,
                     const NetTimeouts& timeouts, int& controlFd, int& linkFd, std::string& error);

// Master side: asks the remote camera to quit and waits up to `graceMs` for
// its exit status; -1 when none came. Closes `controlFd`.
int StopRemoteCamera(int& controlFd, int graceMs);

// Master side: tells the slave program the run is over.
void SayGoodbye(const Endpoint& slave, const std::string& secret, const NetTimeouts& timeouts);

enum class MasterAsks { kScenario, kGoodbye, kNobody };

struct ScenarioStart {
  bool syncRoles = false;
  int64_t clockDeltaNs = 0;  // what to add to this machine's clock
  int controlFd = -1;
  int linkFd = -1;
};

enum class RelayEnd { kQuit, kMasterGone, kMasterSilent, kCameraGone, kInterrupted };

// Slave side: passes control messages from the master (`netFd`) to the
// camera and the camera's reports back, until the master says quit or one
// side goes away or the master falls silent. Both directions flow at once
// through bounded buffers, so that neither side waits on the other: a master
// or camera that takes nothing for `stallMs` ends the scenario, saying which.
// Every report the camera sends and every refused message is shown to
// `seen`. `why` tells how it ended.
RelayEnd RelayControl(int netFd, int cameraFd, const NetTimeouts& timeouts,
                      const std::function<void(const Record&)>& seen, std::string& why);

// Slave side: the camera's exit status, for the master.
void SendCameraEnd(int netFd, int status);

}  // namespace camsim

#endif  // CAMLINK_SIM_REMOTE_LINK_H_
