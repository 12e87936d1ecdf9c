#ifndef CAMLINK_COMMAND_FILE_WRITER_H_
#define CAMLINK_COMMAND_FILE_WRITER_H_

#include <stddef.h>

#include <string>

namespace camlink {

// Writes one exchanged file: opened first (created with mode 0644, never
// through a symbolic link planted at the path), its whole content then
// written at once and the file closed. Every failure, including one that only
// shows when the file is closed, is reported, and errno is kept for the log.
// A write or close that fails leaves the file empty, so that no reader takes
// part of a file for the whole of one.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Opens `path` write-only and empties it.
  bool Open(const std::string& path);
  // Opens `path` read-write and leaves its content as it is until
  // LockExclusive() holds the lock: a host that carries the file under a
  // shared lock never sees it emptied under its read.
  bool OpenToLock(const std::string& path);
  // Takes an exclusive advisory lock, blocking until it is granted, and then
  // empties the file.
  bool LockExclusive();
  // Writes `content` whole, then closes; false when the write or the close
  // failed. The file is closed either way.
  bool WriteAndClose(const std::string& content);

  // The errno of the last failure and its text.
  int error() const { return m_error; }
  const char* ErrorText();

 private:
  bool OpenWith(const std::string& path, int flags);
  bool WriteWhole(const std::string& content);

  int m_fd = -1;
  int m_error = 0;
  char m_errorText[128] = {0};
};

// Replaces the close of a written file (null restores close(2)), so that a
// test can have a close fail as a delayed write error does.
void SetFileCloseForTest(int (*closeFile)(int fd));

}  // namespace camlink

#endif  // CAMLINK_COMMAND_FILE_WRITER_H_
