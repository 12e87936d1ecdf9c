// What libcamlink takes from the host: every C++ symbol it imports that is
// not the C++ runtime's, compared with the committed list host_imports.txt.
// A change in what the library calls of the host's clip library or logger
// shows there, in review, before it meets a camera's SDK.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "package/dynamic_table.h"

namespace camlink_test {
namespace {

// The sanitizer builds check the dynamic type of objects (-fsanitize=vptr)
// and so reach the host classes' type information, which the library itself
// never uses.
bool IsSanitizerInstrumentation(const DynamicSymbol& s) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return StartsWith(s.fullName, "typeinfo for ");
#else
  (void)s;
  return false;
#endif
}

std::set<std::string> HostImports(const DynamicTable& table) {
  std::set<std::string> imports;
  for (const DynamicSymbol& s : table.symbols) {
    if (s.defined || !s.mangled || IsCxxRuntimeSymbol(s.name)) continue;
    if (!IsSanitizerInstrumentation(s)) imports.insert(s.fullName);
  }
  return imports;
}

std::set<std::string> ListedImports(const std::string& path) {
  std::set<std::string> listed;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') listed.insert(line);
  }
  return listed;
}

TEST(HostImports, MatchTheCommittedList) {
  DynamicTable table;
  ASSERT_TRUE(ReadDynamicTable(CAMLINK_SHARED_LIBRARY, table));
  std::set<std::string> imported = HostImports(table);
  std::set<std::string> listed = ListedImports(CAMLINK_HOST_IMPORTS);
  ASSERT_FALSE(listed.empty()) << "no list at " << CAMLINK_HOST_IMPORTS;

  std::ostringstream diff;
  for (const std::string& name : imported) {
    if (listed.count(name) == 0) diff << "+ " << name << "\n";
  }
  for (const std::string& name : listed) {
    if (imported.count(name) == 0) diff << "- " << name << "\n";
  }
  EXPECT_TRUE(diff.str().empty())
      << "host symbols imported (+) or no longer imported (-), against " << CAMLINK_HOST_IMPORTS
      << " (update the list with the change):\n"
      << diff.str();
}

}  // namespace
}  // namespace camlink_test
