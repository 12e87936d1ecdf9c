/*
 * Reads a shared library file whole into memory and walks its ELF section headers itself, copying
 * each header, symbol and dynamic entry out of the buffer with memcpy instead of pointing into it.
 * Global and weak dynamic symbols become DynamicSymbol entries named through the C++ demangler. A
 * full symbol table only sets a flag and collects the compiler's global constructor and destructor
 * functions. The dynamic section yields the SONAME. The name filters at the end work on the
 * demangled, parameter-free names those entries carry.
 */
#include "package/dynamic_table.h"

#include <cxxabi.h>
#include <elf.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>

namespace camlink_test {
namespace {

// __cxa_demangle returns a malloc'd string; for a C name it fails with a nonzero status, and the
// raw name is kept instead.
std::string Demangled(const char* mangled) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
  free(demangled);
  return name;
}

// The qualified name of a symbol, without its parameter list and without an
// ABI tag ("[abi:cxx11]").
std::string QualifiedName(const std::string& full) {
  std::string name = full;
  size_t paren = name.find('(');
  // For example, "ns::f[abi:cxx11](int)" loses its parameters here and its tag below, leaving
  // "ns::f".
  if (paren != std::string::npos) name.erase(paren);
  size_t tag = name.find("[abi:");
  if (tag != std::string::npos) name.erase(tag, name.find(']', tag) - tag + 1);
  return name;
}

}  // namespace

bool ReadDynamicTable(const std::string& path, DynamicTable& table) {
  std::ifstream in(path, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file reads as an empty image and fails here as well.
  if (image.size() < sizeof(ElfW(Ehdr))) return false;
  const char* base = image.data();
  ElfW(Ehdr) header;
  memcpy(&header, base, sizeof header);
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
  // The whole section header table must lie inside the image before it is copied out.
  if (header.e_shoff + header.e_shnum * sizeof(ElfW(Shdr)) > image.size()) return false;
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  memcpy(sections.data(), base + header.e_shoff, sections.size() * sizeof(ElfW(Shdr)));
  for (const ElfW(Shdr)& section : sections) {
    // For symbol and dynamic sections, sh_link is the index of their string table; an index out of
    // range leaves no names to read, so the section is passed over.
    if (section.sh_link >= sections.size()) continue;
    const char* strings = base + sections[section.sh_link].sh_offset;
    if (section.sh_type == SHT_DYNSYM) {
      // Starts one entry in, past the reserved null symbol at index 0.
      for (size_t off = sizeof(ElfW(Sym)); off < section.sh_size; off += sizeof(ElfW(Sym))) {
        ElfW(Sym) sym;
        memcpy(&sym, base + section.sh_offset + off, sizeof sym);
        // The binding sits in the same bits of st_info in both ELF classes, so the 32-bit macro
        // serves a 64-bit image too.
        int bind = ELF32_ST_BIND(sym.st_info);
        if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
        const char* raw = strings + sym.st_name;
        std::string full = Demangled(raw);
        // A symbol with no section index is an import; "_Z" on the raw name marks an
        // Itanium-mangled C++ name.
        table.symbols.push_back(
            {QualifiedName(full), full, sym.st_shndx != SHN_UNDEF, strncmp(raw, "_Z", 2) == 0,
             bind == STB_WEAK});
      }
    } else if (section.sh_type == SHT_SYMTAB) {
      table.hasSymbolTable = true;
      for (size_t off = sizeof(ElfW(Sym)); off < section.sh_size; off += sizeof(ElfW(Sym))) {
        ElfW(Sym) sym;
        memcpy(&sym, base + section.sh_offset + off, sizeof sym);
        const char* name = strings + sym.st_name;
        if (strncmp(name, "_GLOBAL__sub_I", 14) == 0 || strncmp(name, "_GLOBAL__sub_D", 14) == 0) {
          table.loadTimeInitializers.push_back(name);
        }
      }
    } else if (section.sh_type == SHT_DYNAMIC) {
      // The entries are read to the section's end, trailing DT_NULL entries included; those match
      // no tag.
      for (size_t off = 0; off < section.sh_size; off += sizeof(ElfW(Dyn))) {
        ElfW(Dyn) dyn;
        memcpy(&dyn, base + section.sh_offset + off, sizeof dyn);
        if (dyn.d_tag == DT_SONAME) table.soname = strings + dyn.d_un.d_val;
      }
    }
  }
  return true;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

bool IsCxxRuntimeSymbol(const std::string& name) {
  std::string entity = name;
  // For example, "vtable for std::exception" is cut to "std::exception" and counts as the
  // runtime's.
  for (const char* table : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
    if (StartsWith(entity, table)) entity.erase(0, strlen(table));
  }
  return StartsWith(entity, "std::") || StartsWith(entity, "__cxxabiv1::") ||
         StartsWith(entity, "__gnu_cxx::") || StartsWith(entity, "operator ");
}

bool IsRuntimeSymbol(const std::string& name) {
  // Any name without "::" counts, so a C function such as memcpy passes, and so does a C++
  // function in the global namespace.
  return name.find("::") == std::string::npos || IsCxxRuntimeSymbol(name);
}

}  // namespace camlink_test
