/*
 * Turns LK_FILE_GROUP into the mode and group for exchanged files, and applies them to an open
 * file owned by the camera's user. A value made only of digits is taken as a group id; anything
 * else is looked up as a group name.
 */
#include "command/file_mode.h"

#include <errno.h>
#include <grp.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace camlink {
namespace {

bool AllDigits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

bool GroupNamed(const char* name, gid_t& gid) {
  struct group entry;
  struct group* found = nullptr;
  std::vector<char> buffer(1024);
  int rc;
  // getgrnam_r returns ERANGE when the buffer is too small. The buffer doubles from 1024 bytes
  // until the lookup fits; an ERANGE at 1 MiB or more counts as failure.
  while ((rc = getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (rc != 0 || found == nullptr) return false;
  gid = entry.gr_gid;
  return true;
}

}  // namespace

bool ReadFileMode(FileMode& mode) {
  mode = FileMode();
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the host sets its environment before it loads us
  const char* group = getenv("LK_FILE_GROUP");
  // Unset or empty leaves the defaults that were just restored: 0600 and no group.
  if (group == nullptr || group[0] == '\0') return true;
  gid_t gid = 0;
  if (AllDigits(group)) {
    // Never cut down to fit: 4294967296 would become the superuser's group,
    // and (gid_t)-1 means "no change" to fchown.
    errno = 0;
    unsigned long long number = strtoull(group, nullptr, 10);
    if (errno == ERANGE || number >= static_cast<gid_t>(-1)) {
      errno = EINVAL;
      return false;
    }
    gid = static_cast<gid_t>(number);
  } else if (!GroupNamed(group, gid)) {
    errno = EINVAL;
    return false;
  }
  mode.mode = 0660;
  mode.hasGroup = true;
  mode.group = gid;
  return true;
}

bool ApplyFileMode(int fd, const struct stat& st, const FileMode& mode) {
  if (st.st_uid != geteuid()) return true;
  // fchown runs only when a group is configured and differs; the uid argument of -1 leaves the
  // owner unchanged.
  if (mode.hasGroup && st.st_gid != mode.group && fchown(fd, static_cast<uid_t>(-1), mode.group) != 0) {
    return false;
  }
  // Only the permission bits are compared, so a file already at the wanted mode gets no fchmod
  // call.
  if ((st.st_mode & 07777) != mode.mode && fchmod(fd, mode.mode) != 0) return false;
  return true;
}

}  // namespace camlink
