#include "remote/remote_master.h"

#include <unistd.h>

#include "remote/remote_link.h"

namespace camsim {

bool LaunchWithRemoteSlave(const Endpoint& slaveAt, const std::string& secret, bool syncRoles,
                           const RoleVariable& masterRole,
                           bool verboseLog, CameraProcess& master, CameraProcess& slave,
                           std::string& error) {
  int control = -1, link = -1;
  if (!OpenRemoteSlave(slaveAt, secret, syncRoles, NetTimeouts(), control, link, error)) {
    error = "the slave camera program at " + EndpointText(slaveAt) + ": " + error;
    return false;
  }
  slave.remote = true;
  slave.controlFd = control;
  // The master camera must not hold the slave's control stream open.
  bool started = LaunchCamera(masterRole, slave.name, link, {control}, verboseLog, master, error);
  close(link);  // the camera has its own copy; the stream ends when the camera does
  if (!started) StopCamera(slave, 0);
  return started;
}

}  // namespace camsim
