#ifndef CAMLINK_COMMAND_FILE_WRITER_H_
#define CAMLINK_COMMAND_FILE_WRITER_H_

#include <stddef.h>

#include <string>

namespace camlink {

// Writes one exchanged file: opened first (truncated, created with mode 0644,
// never through a symbolic link planted at the path), its whole content then
// written at once and the file closed. Every failure, including one that only
// shows when the file is closed, is reported, and errno is kept for the log.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Opens `path` write-only, or read-write for the completion files.
  bool Open(const std::string& path, bool readWrite = false);
  // Takes an exclusive advisory lock, blocking until it is granted.
  bool LockExclusive();
  // Writes `content` whole, then closes; false when the write or the close
  // failed. The file is closed either way.
  bool WriteAndClose(const std::string& content);

  // The errno of the last failure and its text.
  int error() const { return m_error; }
  const char* ErrorText();

 private:
  int m_fd = -1;
  int m_error = 0;
  char m_errorText[128] = {0};
};

}  // namespace camlink

#endif  // CAMLINK_COMMAND_FILE_WRITER_H_
