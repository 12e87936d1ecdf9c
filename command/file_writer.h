#ifndef CAMLINK_COMMAND_FILE_WRITER_H_
#define CAMLINK_COMMAND_FILE_WRITER_H_

#include <stddef.h>

#include <string>

#include "command/file_lock.h"

namespace camlink {

// Writes one exchanged file, always the same way: opened without blocking and
// without emptying it (never through a symbolic link planted at the path, and
// refused unless it is a regular file; created for the camera's own user,
// see file_mode.h), then under an exclusive advisory lock emptied, written
// whole and closed, which releases the lock. A reader that takes a shared
// lock sees the old content or the new one, each whole.
//
// The lock's wait has a bound, and no library mutex may be held over it:
// a caller that needs a mutex for the write takes the file first
// (OpenLocked), then its mutexes, and only then writes. The lock order is
// therefore: the file's lock, then the card mutex, then the queue mutex.
//
// Every failure, including one that only shows when the file is closed, is
// reported, and errno is kept for the log. A failure before the file was
// emptied (no lock within the bound, no spare descriptor) leaves the file as
// it was; a write or close that fails after it leaves the file empty, so
// that no reader takes part of a file for the whole of one.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Opens `path` write-only and leaves its content as it is. A FIFO, a device
  // or anything else that is not a regular file is refused (ENXIO), and the
  // open never waits for the other end of a FIFO.
  bool Open(const std::string& path);
  // Takes the exclusive lock, waiting at most kFileLockWaitMs for another
  // holder (false, EWOULDBLOCK, after that), and a spare descriptor of the
  // file that lets a failed close still empty it (false, EMFILE, without
  // one). The file is untouched either way.
  bool LockExclusive();
  // Open() and LockExclusive() together: the file is the caller's.
  bool OpenLocked(const std::string& path);
  // Takes the lock unless it is held, empties the file and writes `content`
  // whole; the file stays open and locked until Close().
  bool Write(const std::string& content);
  // Closes the file, which releases the lock; false when the close reported
  // an error, and the file is emptied then.
  bool Close();
  // Write() and Close(); the file is closed either way.
  bool WriteAndClose(const std::string& content);

  bool IsOpen() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }
  // The errno of the last failure and its text.
  int error() const { return m_error; }
  const char* ErrorText();

 private:
  bool WriteWhole(const std::string& content);
  void Release();

  std::string m_path;
  int m_fd = -1;
  int m_spare = -1;  // a second descriptor of the locked file
  bool m_locked = false;
  bool m_failed = false;
  int m_error = 0;
  char m_errorText[128] = {0};
};

// Replaces the close of a written file (null restores close(2)), so that a
// test can have a close fail as a delayed write error does.
void SetFileCloseForTest(int (*closeFile)(int fd));

}  // namespace camlink

#endif  // CAMLINK_COMMAND_FILE_WRITER_H_
