// The libFuzzer entry of one harness, chosen at build time
// (CAMLINK_FUZZ_HARNESS). The exchanged files live in a temporary directory
// of the fuzzing process.

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "harness/harness.h"

namespace {

const camlink_fuzz::Harness* g_harness = nullptr;
std::string g_dir;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveDir() {
  if (!g_dir.empty()) nftw(g_dir.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_harness = camlink_fuzz::FindHarness(CAMLINK_FUZZ_HARNESS);
  if (g_harness == nullptr) {
    fprintf(stderr, "no harness named %s\n", CAMLINK_FUZZ_HARNESS);
    abort();
  }
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                      "/camlink-fuzz-XXXXXX";
  if (mkdtemp(&templ[0]) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  g_dir = templ;
  setenv("LK_FILE_DIR", g_dir.c_str(), 1);
  atexit(RemoveDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_harness->run(data, size);
  return 0;
}
