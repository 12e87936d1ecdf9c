/*
 * Drops the calling thread's file-override capabilities for a scope, then checks that a fault
 * really holds by probing it under that hold.
 */
#include "support/file_access.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace camlink_test {
namespace {

// Both capability numbers are below 32, so the mask applies to the first of the two 32-bit data
// words.
const unsigned int kFileOverride =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// capget/capset act on the calling thread when the header names pid 0.
bool GetCaps(__user_cap_data_struct (&data)[2]) {
  // Version 3 of the interface fills two data structures, which is why the arrays have two
  // elements.
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionBitsHold::PermissionBitsHold() {
  __user_cap_data_struct data[2];
  // If capget fails or neither bit is effective, m_dropped stays false and the destructor does
  // nothing.
  if (!GetCaps(data) || (data[0].effective & kFileOverride) == 0) return;
  memcpy(m_saved, data, sizeof data);
  // Only the effective set is cleared. The permitted set keeps the bits, so the destructor can
  // raise them again.
  data[0].effective &= ~kFileOverride;
  m_dropped = SetCaps(data);
}

PermissionBitsHold::~PermissionBitsHold() {
  if (!m_dropped) return;
  __user_cap_data_struct data[2];
  memcpy(data, m_saved, sizeof data);
  SetCaps(data);
}

bool MakeUnwritableDirectory(const std::string& dir, std::string& why) {
  // An existing directory is accepted, and the chmod below then sets its mode.
  if (mkdir(dir.c_str(), 0555) != 0 && errno != EEXIST) {
    why = "mkdir " + dir + ": " + strerror(errno);
    return false;
  }
  chmod(dir.c_str(), 0555);
  PermissionBitsHold hold;
  std::string probe = dir + "/probe";
  // O_EXCL makes the probe a fresh creation that cannot succeed by opening an existing file.
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  // Only EACCES counts as success; any other error still fails the check.
  if (fd < 0 && errno == EACCES) return true;
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
  }
  why = "a file could still be created in " + dir;
  return false;
}

bool MakeUnreadableFile(const std::string& path, std::string& why) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // 14 is the length of the text written.
  if (fd < 0 || write(fd, "[CMD] Cmd_Fmt\n", 14) != 14 || close(fd) != 0) {
    why = "cannot write " + path;
    return false;
  }
  chmod(path.c_str(), 0);
  PermissionBitsHold hold;
  fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 && errno == EACCES) return true;
  if (fd >= 0) close(fd);
  why = path + " could still be read";
  return false;
}

}  // namespace camlink_test
