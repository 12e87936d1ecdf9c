/*
 * Makes a fresh directory under $TMPDIR, or /tmp when that is unset or empty, hands out mode-0700
 * subdirectories of it, and deletes the whole tree. Create must succeed before Sub can give a
 * usable path.
 */
#include "cameras/temp_dir.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace camsim {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

bool TempDir::Create(const std::string& prefix, std::string& error) {
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  if (mkdtemp(&templ[0]) == nullptr) {
    error = "cannot make a directory like " + templ + ": " + strerror(errno);
    return false;
  }
  m_path = templ;
  return true;
}

std::string TempDir::Sub(const std::string& name) const {
  std::string path = m_path + "/" + name;
  return mkdir(path.c_str(), 0700) == 0 ? path : std::string();
}

void TempDir::Remove() {
  if (m_path.empty()) return;
  // FTW_DEPTH visits each entry before its directory, so every directory is already empty when
  // removed. FTW_PHYS keeps symbolic links from being followed out of the tree.
  nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  m_path.clear();
}

}  // namespace camsim
