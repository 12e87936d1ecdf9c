#ifndef CAMLINK_COMMAND_FILE_MODE_H_
#define CAMLINK_COMMAND_FILE_MODE_H_

#include <sys/stat.h>
#include <sys/types.h>

namespace camlink {

// Who may open the exchanged files this camera writes. Only the camera's own
// user, by default: any process that can open a file can also hold its lock
// and so stall or fail every write of it. A transport that runs as another
// user is let in through one group, named by LK_FILE_GROUP.
struct FileMode {
  mode_t mode = 0600;
  bool hasGroup = false;
  gid_t group = 0;
};

// Reads LK_FILE_GROUP: unset or empty gives 0600; a group's name or number
// gives 0660 with that group. False (errno EINVAL) for a group that does not
// exist or a number no group id can hold.
bool ReadFileMode(FileMode& mode);

// Gives an open file that belongs to the camera's user the mode and group of
// `mode`; a file of another user (a transport's own) is left as it is. False
// with errno set when the file could not be given them.
bool ApplyFileMode(int fd, const struct stat& st, const FileMode& mode);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_FILE_MODE_H_
