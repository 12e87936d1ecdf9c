#ifndef CAMLINK_SIM_REMOTE_MASTER_H_
#define CAMLINK_SIM_REMOTE_MASTER_H_

// The master camera program's side of a run across two machines: for one
// scenario, the slave program at `slaveAt` gets ready and the master camera
// starts here on the link stream between them. The slave camera is then
// driven through its program exactly as a local one.

#include <string>

#include "cameras/camera_process.h"
#include "remote/net_link.h"

namespace camsim {

bool LaunchWithRemoteSlave(const Endpoint& slaveAt, const std::string& secret, bool syncRoles,
                           const RoleVariable& masterRole,
                           bool verboseLog, CameraProcess& master, CameraProcess& slave,
                           std::string& error);

}  // namespace camsim

#endif  // CAMLINK_SIM_REMOTE_MASTER_H_
