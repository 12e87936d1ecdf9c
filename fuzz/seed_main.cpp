// Writes the seed corpus of every harness: <out>/<harness>/<seed>, one file
// per seed, produced by the library's own writers, and <out>/harnesses.txt,
// the names of all harnesses.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "harness/harness.h"

namespace {

bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  std::string out = argv[1];
  std::string work = out + "/.work";
  if (!MakeDir(out) || !MakeDir(work)) {
    perror(out.c_str());
    return 1;
  }
  setenv("LK_FILE_DIR", work.c_str(), 1);
  for (const camlink_fuzz::Harness* h = camlink_fuzz::kHarnesses; h->name != nullptr; ++h) {
    if (!MakeDir(out + "/" + h->name)) {
      perror(h->name);
      return 1;
    }
  }
  // The list of harnesses, for the scripts that run every one.
  FILE* list = fopen((out + "/harnesses.txt").c_str(), "w");
  if (list == nullptr) {
    perror(out.c_str());
    return 1;
  }
  for (const camlink_fuzz::Harness* h = camlink_fuzz::kHarnesses; h->name != nullptr; ++h) {
    fprintf(list, "%s\n", h->name);
  }
  if (fclose(list) != 0) return 1;
  int failures = 0;
  camlink_fuzz::GenerateSeeds([&](const char* harness, const std::string& name,
                                  const std::string& content) {
    std::string path = out + "/" + harness + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(content.data(), 1, content.size(), f) != content.size()) {
      perror(path.c_str());
      ++failures;
    }
    if (f != nullptr && fclose(f) != 0) ++failures;
  });
  return failures == 0 ? 0 : 1;
}
