#include "command/file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace camlink {
namespace {

std::atomic<int (*)(int)> g_testClose{nullptr};
std::atomic<void (*)(int)> g_testPause{nullptr};

int CloseWritten(int fd) {
  int (*closeFile)(int) = g_testClose.load();
  return closeFile != nullptr ? closeFile(fd) : close(fd);
}

void Pause(int ms) {
  void (*pause)(int) = g_testPause.load();
  if (pause != nullptr) {
    pause(ms);
    return;
  }
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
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

void SetFileLockPauseForTest(void (*pause)(int ms)) { g_testPause.store(pause); }

FileWriter::~FileWriter() {
  if (m_fd >= 0) close(m_fd);
}

bool FileWriter::Open(const std::string& path) {
  if (m_fd >= 0) close(m_fd);
  m_locked = false;
  // Without O_NONBLOCK the open of a FIFO would wait for a reader, and a
  // writer holding a mutex would hold it as long.
  do {
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  } while (m_fd < 0 && errno == EINTR);
  if (m_fd < 0) {
    m_error = errno;
    return false;
  }
  struct stat st;
  if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(m_fd);
    m_fd = -1;
    m_error = ENXIO;
    return false;
  }
  return true;
}

// Tries without blocking, pausing 1, 2, 4 ... up to 50 ms between tries, until
// the pauses add up to kFileLockWaitMs.
bool FileWriter::LockExclusive() {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  int waited = 0;
  int pause = 1;
  for (;;) {
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_locked = true;
      return true;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= kFileLockWaitMs) {
      m_error = errno;
      return false;
    }
    Pause(pause);
    waited += pause;
    pause = pause * 2 > 50 ? 50 : pause * 2;
  }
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
  bool ok = m_locked || LockExclusive();
  if (ok) {
    if (Truncate(m_fd) != 0) {
      m_error = errno;
      ok = false;
    } else {
      ok = WriteWhole(content);
      if (!ok) Truncate(m_fd);
    }
  }
  // close() can report a delayed write error, and the descriptor is gone
  // then; a second one of the same file, which keeps the lock, lets it be
  // emptied before the lock goes.
  int spare = ok ? dup(m_fd) : -1;
  if (CloseWritten(m_fd) != 0 && ok) {
    m_error = errno;
    ok = false;
    if (spare >= 0) Truncate(spare);
  }
  m_fd = -1;
  m_locked = false;
  if (spare >= 0) close(spare);
  return ok;
}

const char* FileWriter::ErrorText() {
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(m_error, m_errorText, sizeof m_errorText);
  return text != nullptr ? text : m_errorText;
}

}  // namespace camlink
