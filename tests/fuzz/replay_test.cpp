// Every harness of fuzz/ replayed on its seeds (the files the library's own
// writers produce) and on the inputs kept from its findings
// (fuzz/regressions/<harness>/): whatever must hold of a reader's results holds,
// and, under the sanitizers, no input reads or writes out of bounds.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/support.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// Reports a harness's invariant violation as a non-fatal failure at the harness's own file and
// line, so the replay goes on with the remaining inputs.
void FailTheTest(const char* harness, const char* file, int line, const char* what) {
  ADD_FAILURE_AT(file, line) << "harness " << harness << ": " << what;
}

struct Input {
  std::string name;
  std::string content;
};

// A harness without a regressions directory has no kept inputs, which is not a failure. Entries
// starting with '.' are skipped, which includes "." and "..". Sorting by name gives a fixed replay
// order, since readdir's order is unspecified.
std::vector<Input> KeptInputs(const std::string& harness) {
  std::vector<Input> inputs;
  std::string dir = std::string(CAMLINK_FUZZ_REGRESSIONS) + "/" + harness;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return inputs;
  while (struct dirent* entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    inputs.push_back({entry->d_name, camlink_fuzz::ReadWhole(dir + "/" + entry->d_name)});
  }
  closedir(d);
  std::sort(inputs.begin(), inputs.end(),
            [](const Input& a, const Input& b) { return a.name < b.name; });
  return inputs;
}

class FuzzReplay : public LinkTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // The handler is set per test and cleared before the base teardown, so no test's handler stays
    // installed.
    camlink_fuzz::SetViolationHandler(FailTheTest);
  }
  void TearDown() override {
    camlink_fuzz::SetViolationHandler(nullptr);
    LinkTest::TearDown();
  }

  void Replay(const camlink_fuzz::Harness& harness, const Input& input) {
    // Every failure raised during this input carries the harness and input name.
    SCOPED_TRACE(std::string(harness.name) + " input " + input.name);
    harness.run(reinterpret_cast<const uint8_t*>(input.content.data()), input.content.size());
  }
};

TEST_P(FuzzReplay, SeedsAndKeptInputsKeepTheReadersInvariants) {
  const camlink_fuzz::Harness* harness = camlink_fuzz::FindHarness(GetParam());
  ASSERT_NE(harness, nullptr);
  std::vector<Input> seeds;
  camlink_fuzz::GenerateSeeds([&](const char* h, const std::string& name,
                                  const std::string& content) {
    // GenerateSeeds yields seeds for all harnesses; only those of this test's harness are kept.
    if (GetParam() == h) seeds.push_back({"seed " + name, content});
  });
  EXPECT_FALSE(seeds.empty()) << "the writers give every reader a seed";
  for (const Input& seed : seeds) {
    EXPECT_FALSE(seed.content.empty()) << seed.name;
    Replay(*harness, seed);
  }
  for (const Input& kept : KeptInputs(GetParam())) Replay(*harness, kept);
}

std::vector<std::string> HarnessNames() {
  std::vector<std::string> names;
  // The harness table ends with an entry whose name is null.
  for (const camlink_fuzz::Harness* h = camlink_fuzz::kHarnesses; h->name != nullptr; ++h) {
    names.push_back(h->name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(HarnessNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           // The harness name is used as the test name, so it must be a valid
                           // gtest name.
                           return param.param;
                         });

}  // namespace
}  // namespace camlink_test
