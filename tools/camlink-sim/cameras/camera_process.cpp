/*
 * Starts camera processes as forked children of the simulator, and stops them. LaunchCameras makes
 * three Unix socket pairs: a control pair for each camera and one link pair the two cameras share.
 * It forks the master and then the slave, and the parent keeps only the control ends stored in
 * each CameraProcess. LaunchCamera does the same for one camera on a link descriptor it is given.
 * Each child closes the descriptors listed for it, sets its role environment and exits with the
 * code from RunCamera. StopCamera ends a camera through its control socket and reaps it, killing
 * it once the grace period is over.
 */
#include "cameras/camera_process.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/camera_host.h"
#include "remote/remote_link.h"
#include "transport/wire.h"

namespace camsim {
namespace {

// Marks the descriptor -1 after closing it, so a second call on the same variable does nothing.
void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// In the child: the environment a camera application starts with.
void SetCameraEnvironment(const RoleVariable& role, const std::string& dir) {
  // All three role variables are removed first, so only the one set below decides the child's
  // role, whatever the simulator's own environment held.
  unsetenv("MODE3D");
  unsetenv("MODESYNC");
  unsetenv("MODELL");
  setenv(role.name, role.value, 1);
  setenv("LK_FILE_DIR", dir.c_str(), 1);
}

pid_t StartCamera(const std::string& name, const std::string& peer, const RoleVariable& role,
                  const std::string& dir, int controlFd, int linkFd,
                  const std::vector<int>& closeInChild, bool verboseLog) {
  // Taken before the fork, so the child can compare it with getppid once the death signal is
  // armed.
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The camera dies with the simulator, so no camera outlives a killed run.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent already ended between fork and prctl, the death signal will never come, so the
  // child leaves at once.
  if (getppid() != parent) _exit(1);
  // The child drops the other camera's ends and the simulator's control ends, so each socket end
  // stays open only in the process that uses it.
  for (int fd : closeInChild) {
    if (fd >= 0) close(fd);
  }
  SetCameraEnvironment(role, dir);
  CameraConfig config{name, peer, dir, controlFd, linkFd, verboseLog};
  int code = RunCamera(config);
  fflush(stderr);
  exit(code);
}

}  // namespace

bool LaunchCameras(const RoleVariable& masterRole, const RoleVariable& slaveRole, bool verboseLog,
                   CameraProcess& master, CameraProcess& slave, std::string& error) {
  // Every slot starts at -1, so the failure path below closes only the ends that were actually
  // made.
  int masterControl[2] = {-1, -1}, slaveControl[2] = {-1, -1}, link[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, masterControl) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, slaveControl) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) {
    error = std::string("socketpair: ") + strerror(errno);
    for (int* pair : {masterControl, slaveControl, link}) {
      CloseIfOpen(pair[0]);
      CloseIfOpen(pair[1]);
    }
    return false;
  }
  fflush(stdout);  // a child must not write out the parent's buffered lines again
  fflush(stderr);
  master.controlFd = masterControl[0];
  slave.controlFd = slaveControl[0];
  master.pid = StartCamera(master.name, slave.name, masterRole, master.dir, masterControl[1], link[0],
                           {masterControl[0], slaveControl[0], slaveControl[1], link[1]}, verboseLog);
  // The slave is forked only when the master's fork succeeded; otherwise its pid stays as it was.
  if (master.pid > 0) {
    slave.pid = StartCamera(slave.name, master.name, slaveRole, slave.dir, slaveControl[1], link[1],
                            {masterControl[0], masterControl[1], slaveControl[0], link[0]}, verboseLog);
  }
  // The parent closes the child ends only after both forks, because each child needs its own ends
  // open at fork time.
  for (int fd : {masterControl[1], slaveControl[1], link[0], link[1]}) close(fd);
  if (master.pid < 0 || slave.pid < 0) {
    error = std::string("fork: ") + strerror(errno);
    // StopCamera with grace 0 kills a master that did start. For a camera whose pid is not
    // positive, it only closes the control end.
    StopCamera(master, 0);
    StopCamera(slave, 0);
    return false;
  }
  return true;
}

bool LaunchCamera(const RoleVariable& role, const std::string& peer, int linkFd,
                  const std::vector<int>& closeInChild, bool verboseLog, CameraProcess& camera,
                  std::string& error) {
  int control[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
    error = std::string("socketpair: ") + strerror(errno);
    return false;
  }
  fflush(stdout);  // a child must not write out the parent's buffered lines again
  fflush(stderr);
  // The child also closes the simulator's end of its own control pair.
  std::vector<int> closing = closeInChild;
  closing.push_back(control[0]);
  camera.controlFd = control[0];
  camera.pid = StartCamera(camera.name, peer, role, camera.dir, control[1], linkFd, closing, verboseLog);
  close(control[1]);
  if (camera.pid < 0) {
    error = std::string("fork: ") + strerror(errno);
    CloseIfOpen(camera.controlFd);
    return false;
  }
  return true;
}

int StopCamera(CameraProcess& camera, int graceMs) {
  if (camera.remote) return StopRemoteCamera(camera.controlFd, graceMs);
  if (camera.pid <= 0) {
    CloseIfOpen(camera.controlFd);
    return -1;
  }
  // With graceMs 0 no quit is sent; the loop's first deadline check kills the camera unless it has
  // already exited.
  if (graceMs > 0 && camera.controlFd >= 0) SendMessage(camera.controlFd, {"quit"}, graceMs);
  // Closing our end also tells a camera blocked on its control socket to end.
  CloseIfOpen(camera.controlFd);
  int status = 0;
  // For example, graceMs 500 puts the deadline 500000000 ns ahead.
  int64_t deadline = NowNs() + int64_t(graceMs) * 1000000;
  for (;;) {
    pid_t done = waitpid(camera.pid, &status, WNOHANG);
    if (done == camera.pid) break;
    // Any waitpid error other than an interrupted call ends the wait with -1.
    if (done < 0 && errno != EINTR) {
      camera.pid = -1;
      return -1;
    }
    if (NowNs() >= deadline) {
      kill(camera.pid, SIGKILL);
      // A blocking wait after SIGKILL reaps the child, retrying on EINTR, so no zombie is left.
      while (waitpid(camera.pid, &status, 0) < 0 && errno == EINTR) {
      }
      camera.pid = -1;
      return -1;
    }
    usleep(5000);
  }
  camera.pid = -1;
  // A camera ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace camsim
