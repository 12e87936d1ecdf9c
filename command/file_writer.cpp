#include "command/file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

namespace camlink {

FileWriter::~FileWriter() {
  if (m_fd >= 0) close(m_fd);
}

bool FileWriter::Open(const std::string& path, bool readWrite) {
  if (m_fd >= 0) close(m_fd);
  int flags = (readWrite ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  do {
    m_fd = open(path.c_str(), flags, 0644);
  } while (m_fd < 0 && errno == EINTR);
  if (m_fd < 0) m_error = errno;
  return m_fd >= 0;
}

bool FileWriter::LockExclusive() {
  int rc;
  do {
    rc = flock(m_fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) m_error = errno;
  return rc == 0;
}

bool FileWriter::WriteAndClose(const std::string& content) {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  bool ok = true;
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = write(m_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_error = (n < 0) ? errno : ENOSPC;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // close() can report a delayed write error; the descriptor is gone either way.
  if (close(m_fd) != 0 && ok) {
    m_error = errno;
    ok = false;
  }
  m_fd = -1;
  return ok;
}

const char* FileWriter::ErrorText() {
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(m_error, m_errorText, sizeof m_errorText);
  return text != nullptr ? text : m_errorText;
}

}  // namespace camlink
