#ifndef CAMLINK_SIM_CAMERA_PROCESS_H_
#define CAMLINK_SIM_CAMERA_PROCESS_H_

// cameras/: the processes the simulator runs. Each camera is a child
// process (this file) with a fresh exchange directory (temp_dir.h); an
// interruption stops them in order (interrupt.h).
//
// Starting and stopping the two camera processes. Each camera is a child
// process (fork without exec, so it also works under a user-mode emulator)
// with its own role variables, its own exchange directory and its own link
// manager. The two children share one socket pair, the link; each has a
// control socket to the simulator.

#include <sys/types.h>

#include <string>
#include <vector>

namespace camsim {

struct CameraProcess {
  std::string name;
  pid_t pid = -1;
  int controlFd = -1;  // the simulator's end
  std::string dir;
  bool remote = false;  // a camera of another program: controlFd is a network stream
};

// The role variables of one camera: MODE3D or MODESYNC, and its value.
struct RoleVariable {
  const char* name;
  const char* value;
};

// Starts the master and the slave. The simulator must not have touched the
// link library before. False with `error` filled when a camera cannot start.
bool LaunchCameras(const RoleVariable& masterRole, const RoleVariable& slaveRole, bool verboseLog,
                   CameraProcess& master, CameraProcess& slave, std::string& error);

// Starts one camera on an existing link stream `linkFd` (the other camera
// runs elsewhere). `closeInChild`: descriptors the camera must not keep.
bool LaunchCamera(const RoleVariable& role, const std::string& peer, int linkFd,
                  const std::vector<int>& closeInChild, bool verboseLog, CameraProcess& camera,
                  std::string& error);

// Asks the camera to quit and reaps it; kills it when it does not end within
// `graceMs` (0: kill at once). The exit status, or -1 when it had to be
// killed or was not running. A remote camera's status comes from its program.
int StopCamera(CameraProcess& camera, int graceMs);

}  // namespace camsim

#endif  // CAMLINK_SIM_CAMERA_PROCESS_H_
