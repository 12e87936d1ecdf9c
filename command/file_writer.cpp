#include "command/file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>

namespace camlink {
namespace {

std::atomic<int (*)(int)> g_testClose{nullptr};

int CloseWritten(int fd) {
  int (*closeFile)(int) = g_testClose.load();
  return closeFile != nullptr ? closeFile(fd) : close(fd);
}

// Empties a file whose content did not reach it whole.
void Empty(int fd) {
  int rc;
  do {
    rc = ftruncate(fd, 0);
  } while (rc != 0 && errno == EINTR);
}

}  // namespace

void SetFileCloseForTest(int (*closeFile)(int fd)) { g_testClose.store(closeFile); }

FileWriter::~FileWriter() {
  if (m_fd >= 0) close(m_fd);
}

bool FileWriter::OpenWith(const std::string& path, int flags) {
  if (m_fd >= 0) close(m_fd);
  do {
    m_fd = open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (m_fd < 0 && errno == EINTR);
  if (m_fd < 0) m_error = errno;
  return m_fd >= 0;
}

bool FileWriter::Open(const std::string& path) { return OpenWith(path, O_WRONLY | O_TRUNC); }

bool FileWriter::OpenToLock(const std::string& path) { return OpenWith(path, O_RDWR); }

bool FileWriter::LockExclusive() {
  int rc;
  do {
    rc = flock(m_fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    do {
      rc = ftruncate(m_fd, 0);
    } while (rc != 0 && errno == EINTR);
  }
  if (rc != 0) m_error = errno;
  return rc == 0;
}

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

bool FileWriter::WriteAndClose(const std::string& content) {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  bool ok = WriteWhole(content);
  if (!ok) Empty(m_fd);
  // close() can report a delayed write error, and the descriptor is gone
  // then; a second one of the same file (and of its lock) lets it be emptied.
  int spare = ok ? dup(m_fd) : -1;
  if (CloseWritten(m_fd) != 0 && ok) {
    m_error = errno;
    ok = false;
    if (spare >= 0) Empty(spare);
  }
  m_fd = -1;
  if (spare >= 0) close(spare);
  return ok;
}

const char* FileWriter::ErrorText() {
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(m_error, m_errorText, sizeof m_errorText);
  return text != nullptr ? text : m_errorText;
}

}  // namespace camlink
