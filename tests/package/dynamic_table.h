#ifndef TESTS_PACKAGE_DYNAMIC_TABLE_H_
#define TESTS_PACKAGE_DYNAMIC_TABLE_H_

// The dynamic symbol table of a shared library, read straight from its ELF
// image, so the same test reads a native or a PowerPC build.

#include <string>
#include <vector>

namespace camlink_test {

struct DynamicSymbol {
  std::string name;      // demangled, parameters and ABI tags left out
  std::string fullName;  // demangled as it stands, parameters included
  bool defined;
  bool mangled;          // a C++ name, not a C one
  // A weak definition: an entity of vague linkage (an inline function, a
  // template's instance, a table or type information without a home), which
  // every object that uses it emits and the loader makes one.
  bool weak;
};

// The dynamic symbols and the SONAME of a shared library of this machine's
// ELF class and byte order.
struct DynamicTable {
  std::vector<DynamicSymbol> symbols;
  std::string soname;
  bool hasSymbolTable = false;  // the full symbol table, locals included
  // Functions the compiler made to construct or destroy a global at load.
  std::vector<std::string> loadTimeInitializers;
};

bool ReadDynamicTable(const std::string& path, DynamicTable& table);

bool StartsWith(const std::string& text, const char* prefix);

// True for a C++ name (parameters left out) of the C++ runtime's own, its
// classes' tables included.
bool IsCxxRuntimeSymbol(const std::string& name);

// True for a symbol of the C or C++ runtime: a C name, or one of the C++
// runtime's own.
bool IsRuntimeSymbol(const std::string& name);

}  // namespace camlink_test

#endif  // TESTS_PACKAGE_DYNAMIC_TABLE_H_
