#ifndef CAMLINK_TESTS_SUPPORT_FILE_ACCESS_H_
#define CAMLINK_TESTS_SUPPORT_FILE_ACCESS_H_

#include <string>

namespace camlink_test {

// While it lives, the calling thread is held to the permission bits of files
// and directories even as root: it gives up, for this thread only, the
// capabilities that let root read and write past them (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH), and takes them back when it goes. CI runs as root, so
// without this a directory of mode 0555 would still take new files and a file
// of mode 0000 would still be read. A process without the capabilities is held
// to the bits already, and nothing changes.
class PermissionBitsHold {
 public:
  PermissionBitsHold();
  ~PermissionBitsHold();
  PermissionBitsHold(const PermissionBitsHold&) = delete;
  PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

 private:
  bool m_dropped = false;
  unsigned int m_saved[6] = {0};  // two capability sets of three words each
};

// Makes `dir` a directory of mode 0555: nothing can be created in it while a
// PermissionBitsHold lives. False when that does not hold (the reason is in
// `why`), so a test can never pass without the fault in place.
bool MakeUnwritableDirectory(const std::string& dir, std::string& why);
// Makes `path` a file of mode 0000 with some content: it cannot be opened for
// reading while a PermissionBitsHold lives. False, with `why`, when it can.
bool MakeUnreadableFile(const std::string& path, std::string& why);

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_FILE_ACCESS_H_
