#include "command/file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "command/file_mode.h"

namespace camlink {
namespace {

std::atomic<int (*)(int)> g_testClose{nullptr};

int CloseWritten(int fd) {
  int (*closeFile)(int) = g_testClose.load();
  return closeFile != nullptr ? closeFile(fd) : close(fd);
}

int Truncate(int fd) {
  int rc;
  do {
    rc = ftruncate(fd, 0);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

void SetFileCloseForTest(int (*closeFile)(int fd)) { g_testClose.store(closeFile); }

FileWriter::~FileWriter() { Release(); }

void FileWriter::Release() {
  if (m_spare >= 0) close(m_spare);
  if (m_fd >= 0) close(m_fd);
  m_spare = -1;
  m_fd = -1;
  m_locked = false;
}

bool FileWriter::Open(const std::string& path) {
  Release();
  m_failed = false;
  m_path = path;
  FileMode mode;
  if (!ReadFileMode(mode)) {
    m_error = errno;
    return false;
  }
  // Without O_NONBLOCK the open of a FIFO would wait for a reader.
  do {
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode.mode);
  } while (m_fd < 0 && errno == EINTR);
  if (m_fd < 0) {
    m_error = errno;
    return false;
  }
  struct stat st;
  if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Release();
    m_error = ENXIO;
    return false;
  }
  if (!ApplyFileMode(m_fd, st, mode)) {
    m_error = errno;
    Release();
    return false;
  }
  return true;
}

bool FileWriter::LockExclusive() {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  if (m_locked) return true;
  for (int tries = 1;; ++tries) {
    if (!TakeFileLock(m_fd, LOCK_EX)) {
      m_error = errno;
      return false;
    }
    if (FileIsAtPath(m_fd, m_path.c_str())) break;
    const std::string again = m_path;
    if (tries == kFileReopenTries) {
      Release();
      m_error = ESTALE;
      return false;
    }
    if (!Open(again)) return false;
  }
  // Had before the file is touched: a close that fails loses the descriptor,
  // and only a second one, which keeps the lock, can empty the file then.
  m_spare = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (m_spare < 0) {
    m_error = errno;
    flock(m_fd, LOCK_UN);
    return false;
  }
  m_locked = true;
  return true;
}

bool FileWriter::OpenLocked(const std::string& path) { return Open(path) && LockExclusive(); }

bool FileWriter::WriteWhole(const std::string& content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = write(m_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_error = (n < 0) ? errno : ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool FileWriter::Write(const std::string& content) {
  if (!LockExclusive()) {
    m_failed = true;
    return false;
  }
  if (Truncate(m_fd) != 0) {
    m_error = errno;
    m_failed = true;
    return false;
  }
  if (!WriteWhole(content)) {
    Truncate(m_fd);
    m_failed = true;
    return false;
  }
  return true;
}

bool FileWriter::Close() {
  if (m_fd < 0) {
    if (!m_failed) m_error = EBADF;
    return false;
  }
  bool ok = !m_failed && m_locked;
  // close() can report a delayed write error, and the descriptor is gone
  // then; the spare, which keeps the lock, lets the file be emptied before
  // the lock goes.
  if (CloseWritten(m_fd) != 0 && ok) {
    m_error = errno;
    ok = false;
    if (m_spare >= 0) Truncate(m_spare);
  }
  m_fd = -1;
  Release();
  return ok;
}

bool FileWriter::WriteAndClose(const std::string& content) {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  bool written = Write(content);
  bool closed = Close();
  return written && closed;
}

const char* FileWriter::ErrorText() {
  if (m_error == EWOULDBLOCK) return kLockHeldText;
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(m_error, m_errorText, sizeof m_errorText);
  return text != nullptr ? text : m_errorText;
}

}  // namespace camlink
