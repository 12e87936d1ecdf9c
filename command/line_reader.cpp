#include "command/line_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command/file_lock.h"

namespace camlink {
namespace {
const size_t kChunk = 16384;
}  // namespace

LineReader::~LineReader() { Close(); }

// Takes the path as it is, without a copy: opening allocates nothing, so a
// reader given a path by its caller fails cleanly even when memory has run out.
bool LineReader::Open(const char* path) {
  Close();
  m_lockHeld = false;
  int fd = -1;
  for (int tries = 1;; ++tries) {
    do {
      fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      errno = EISDIR;
      return false;
    }
    // A writer holds the exclusive lock from emptying the file until it is
    // whole again: under the shared lock the reader sees one whole content.
    if (!TakeFileLock(fd, LOCK_SH)) {
      int error = errno;
      close(fd);
      errno = error;
      m_lockHeld = error == EWOULDBLOCK;
      return false;
    }
    if (FileIsAtPath(fd, path)) break;
    close(fd);
    if (tries == kFileReopenTries) {
      errno = ESTALE;
      return false;
    }
  }
  m_fd = fd;
  m_eof = false;
  m_buffer.clear();
  m_pos = 0;
  return true;
}

void LineReader::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_eof = true;
  m_buffer.clear();
  m_pos = 0;
}

bool LineReader::Fill() {
  if (m_eof || m_fd < 0) return false;
  if (m_pos > 0) {
    m_buffer.erase(0, m_pos);
    m_pos = 0;
  }
  size_t old = m_buffer.size();
  m_buffer.resize(old + kChunk);
  ssize_t n;
  do {
    n = read(m_fd, &m_buffer[old], kChunk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    m_buffer.resize(old);
    m_eof = true;
    return false;
  }
  m_buffer.resize(old + static_cast<size_t>(n));
  return true;
}

bool LineReader::Next(std::string& line) {
  // Each byte is searched once: a line longer than a chunk costs its length,
  // not its length times the number of chunks.
  size_t searchFrom = m_pos;
  for (;;) {
    size_t nl = m_buffer.find('\n', searchFrom);
    if (nl != std::string::npos) {
      line.assign(m_buffer, m_pos, nl - m_pos);
      m_pos = nl + 1;
      m_lastCut = false;
      return true;
    }
    size_t searched = m_buffer.size() - m_pos;
    if (!Fill()) break;
    searchFrom = m_pos + searched;  // Fill moved the line to the front
  }
  if (m_pos < m_buffer.size()) {
    line.assign(m_buffer, m_pos, std::string::npos);
    m_pos = m_buffer.size();
    m_lastCut = true;
    return true;
  }
  return false;
}

bool LineReader::ReadWhole(size_t limit) {
  while (Fill()) {
    if (m_buffer.size() - m_pos > limit) {
      Close();
      return false;
    }
  }
  return true;
}

bool LineReader::AtEnd() {
  if (m_pos < m_buffer.size()) return false;
  return !Fill();
}

}  // namespace camlink
