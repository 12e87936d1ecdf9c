#ifndef CAMLINK_COMMAND_FILE_WRITER_H_
#define CAMLINK_COMMAND_FILE_WRITER_H_

#include <stddef.h>

#include <string>

namespace camlink {

// How long, at most, a writer waits for another holder of a file's lock (a
// transport reading the file under a shared lock, another writer) before its
// write fails. Writers may hold a library mutex, so the wait has a bound.
const int kFileLockWaitMs = 1000;

// Writes one exchanged file, always the same way: opened without blocking and
// without emptying it (created with mode 0644, never through a symbolic link
// planted at the path, and refused unless it is a regular file), then under
// an exclusive advisory lock emptied, written whole and closed, which releases
// the lock. A reader that takes a shared lock sees the old content or the new
// one, each whole. Every failure, including one that only shows when the file
// is closed, is reported, and errno is kept for the log. A write or close that
// fails leaves the file empty, so that no reader takes part of a file for the
// whole of one.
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
  // Takes the exclusive lock now, for a caller that keeps the file to itself
  // over more than the write; WriteAndClose takes it otherwise. Waits at most
  // kFileLockWaitMs for another holder; false (EWOULDBLOCK) after that.
  bool LockExclusive();
  // Takes the lock unless it is held, empties the file, writes `content`
  // whole and closes; false when the lock, the write or the close failed. The
  // file is closed either way.
  bool WriteAndClose(const std::string& content);

  // The errno of the last failure and its text.
  int error() const { return m_error; }
  const char* ErrorText();

 private:
  bool WriteWhole(const std::string& content);

  int m_fd = -1;
  bool m_locked = false;
  int m_error = 0;
  char m_errorText[128] = {0};
};

// Replaces the close of a written file (null restores close(2)), so that a
// test can have a close fail as a delayed write error does.
void SetFileCloseForTest(int (*closeFile)(int fd));

// Replaces the pause between two tries of a lock that another holder has
// (null restores the real sleep of `ms` milliseconds), so that a test can see
// a writer wait, or run through its bound without real time.
void SetFileLockPauseForTest(void (*pause)(int ms));

}  // namespace camlink

#endif  // CAMLINK_COMMAND_FILE_WRITER_H_
