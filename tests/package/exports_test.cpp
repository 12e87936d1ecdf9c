// libcamlink's dynamic symbol table: it exports exactly the public interface
// (the classes CLinkIF, CLinkMgr, CLinkUtil and CLkLog, and the free
// functions), none of their private members and nothing of the library's
// insides, under the version node CAMLINK_1 and the SONAME libcamlink.so.1;
// and all it imports are the C and C++ runtimes and the host's logger and
// clip library.

#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace camlink_test {
namespace {

struct DynamicSymbol {
  std::string name;  // demangled, parameters left out
  bool defined;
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

// The qualified name of a symbol, without its parameter list and without an
// ABI tag ("[abi:cxx11]").
std::string QualifiedName(const char* mangled) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
  free(demangled);
  size_t paren = name.find('(');
  if (paren != std::string::npos) name.erase(paren);
  size_t tag = name.find("[abi:");
  if (tag != std::string::npos) name.erase(tag, name.find(']', tag) - tag + 1);
  return name;
}

bool ReadDynamicTable(const std::string& path, DynamicTable& table) {
  std::ifstream in(path, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.size() < sizeof(ElfW(Ehdr))) return false;
  const char* base = image.data();
  ElfW(Ehdr) header;
  memcpy(&header, base, sizeof header);
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
  if (header.e_shoff + header.e_shnum * sizeof(ElfW(Shdr)) > image.size()) return false;
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  memcpy(sections.data(), base + header.e_shoff, sections.size() * sizeof(ElfW(Shdr)));
  for (const ElfW(Shdr)& section : sections) {
    if (section.sh_link >= sections.size()) continue;
    const char* strings = base + sections[section.sh_link].sh_offset;
    if (section.sh_type == SHT_DYNSYM) {
      for (size_t off = sizeof(ElfW(Sym)); off < section.sh_size; off += sizeof(ElfW(Sym))) {
        ElfW(Sym) sym;
        memcpy(&sym, base + section.sh_offset + off, sizeof sym);
        int bind = ELF32_ST_BIND(sym.st_info);
        if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
        table.symbols.push_back({QualifiedName(strings + sym.st_name), sym.st_shndx != SHN_UNDEF});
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
      for (size_t off = 0; off < section.sh_size; off += sizeof(ElfW(Dyn))) {
        ElfW(Dyn) dyn;
        memcpy(&dyn, base + section.sh_offset + off, sizeof dyn);
        if (dyn.d_tag == DT_SONAME) table.soname = strings + dyn.d_un.d_val;
      }
    }
  }
  return true;
}

// The public interface, member by member (overloads and constructor variants
// share a name).
const std::set<std::string>& PublicInterface() {
  static const std::set<std::string> names = {
      // The version node of the export list.
      "CAMLINK_1",
      // Free functions.
      "LkSyncSlaveDrive", "IsMatchClip", "NativeToTcBase", "TcBaseToNative", "NativeToPulldown",
      "TcBaseToPulldown", "InitTimecode", "ConvertCodec",
      // CLkLog.
      "CLkLog::GetInstance", "CLkLog::Log",
      // CLinkUtil.
      "CLinkUtil::CLinkUtil", "CLinkUtil::GetCmdName", "CLinkUtil::GetCmdType",
      "CLinkUtil::GetCmdFilePath", "CLinkUtil::GetRespCmdFilePath", "CLinkUtil::SearchClip",
      "CLinkUtil::SetDelClip", "CLinkUtil::GetSlaveDelClip", "CLinkUtil::SetSalvageClip",
      "CLinkUtil::GetSlaveSalvageClip", "CLinkUtil::GetSlaveClipCmdParam",
      "CLinkUtil::GetSyncPbShotInfo", "CLinkUtil::GetShotInfoParam", "CLinkUtil::GetShotInfo",
      "CLinkUtil::GetSlaveShotInfo", "CLinkUtil::GetShotInfoResp", "CLinkUtil::CheckSyncPb",
      "CLinkUtil::SetMasterSeekPos", "CLinkUtil::GetSlaveSeekPos", "CLinkUtil::GetSeekInfo",
      "CLinkUtil::GetSeekInfoResp", "CLinkUtil::SetParamULong", "CLinkUtil::GetParamULong",
      "CLinkUtil::SetStrideTypeOfMaster", "CLinkUtil::GetStrideTypeOfMaster",
      "CLinkUtil::SetShotUmidForSlave", "CLinkUtil::GetShotUmidForSlave",
      "CLinkUtil::SetMasterRecInfo", "CLinkUtil::GetMasterRecInfo", "CLinkUtil::SetBESetting",
      "CLinkUtil::IsChangeBESetting",
      // CLinkMgr.
      "CLinkMgr::GetInstance", "CLinkMgr::~CLinkMgr", "CLinkMgr::SetMachineIdFromEnv",
      "CLinkMgr::IsSyncPosBusy", "CLinkMgr::GetTotalSlotNum", "CLinkMgr::IsCmdQueue",
      "CLinkMgr::SetCmdQueue", "CLinkMgr::CreateCmdFile", "CLinkMgr::WaitCmdQueue",
      "CLinkMgr::DeleteCmdQueue", "CLinkMgr::RespCmdQueue", "CLinkMgr::ClearQueue",
      "CLinkMgr::RequestCmd", "CLinkMgr::WaitRequest", "CLinkMgr::CreateRespFile",
      "CLinkMgr::RespCmd", "CLinkMgr::IsExistCard", "CLinkMgr::ClearCardInfo",
      "CLinkMgr::ResetCardStat", "CLinkMgr::ChangeMasterCardInfo",
      "CLinkMgr::ChangeMasterCardStat", "CLinkMgr::CreateMasterCardInfo",
      "CLinkMgr::ChangeSlaveCardInfo", "CLinkMgr::ChangeSlaveCardStat",
      "CLinkMgr::GetCardInfoStr", "CLinkMgr::GetCardStatStr", "CLinkMgr::GetExtCardInfo",
      "CLinkMgr::GetExtCardStat", "CLinkMgr::SetSlotQueue", "CLinkMgr::GetSlotQueue",
      "CLinkMgr::GetSlotLoadQueue", "CLinkMgr::GetSlotBitsEjectQueue", "CLinkMgr::IsLoadQueue",
      "CLinkMgr::IsEjectQueue", "CLinkMgr::IsSlotQueue", "CLinkMgr::AddNode",
      "CLinkMgr::GetNode", "CLinkMgr::GetExtSlotNoFromPath", "CLinkMgr::SetMasterClip",
      "CLinkMgr::SetMasterClipList", "CLinkMgr::ClearPlayList", "CLinkMgr::ChkSlaveClip",
      "CLinkMgr::GetSlaveShotList",
      // CLinkIF.
      "CLinkIF::CLinkIF", "CLinkIF::Is3DMode", "CLinkIF::IsSyncPbMode", "CLinkIF::IsMaster",
      "CLinkIF::IsSlave", "CLinkIF::IsSyncPbMaster", "CLinkIF::IsSyncPbSlave",
      "CLinkIF::IsLLMode", "CLinkIF::SetQ7Stat", "CLinkIF::GetQ7Stat", "CLinkIF::SetSyncPosBusy",
      "CLinkIF::IsSyncPosBusy", "CLinkIF::SetCmdQueue", "CLinkIF::WaitCmdQueue",
      "CLinkIF::DeleteCmdQueue", "CLinkIF::CreateRespFile", "CLinkIF::SetResp",
      "CLinkIF::GetNode", "CLinkIF::IsEjectQueue", "CLinkIF::IsSlotQueue",
      "CLinkIF::GetSlaveMountPath", "CLinkIF::GetSlaveMediaId", "CLinkIF::IsPlayable3DShot",
      "CLinkIF::IsPairCompleteShot", "CLinkIF::IsLRCorrectShot", "CLinkIF::IsConcludedOneSide",
      "CLinkIF::IsValidVersion", "CLinkIF::IsError", "CLinkIF::CanSalvage", "CLinkIF::Is3DShot",
      "CLinkIF::GetClipList", "CLinkIF::GetClipNum",
  };
  return names;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// What libcamlink may take from outside: the C and C++ runtimes, and the
// host's logger and clip library (hostlib/).
bool IsAllowedImport(const std::string& name) {
  static const char* const kHost[] = {
      "COutputLog::", "CClip::", "CShot::", "CClipUtil::", "CTimecode::", "CFrameRate::",
      "CCodec::", "CVideoGetting::", "CRefer::", "q7_middle_clip_manager::", "GetScanLine",
  };
  for (const char* prefix : kHost) {
    if (StartsWith(name, prefix)) return true;
  }
  // Runtime symbols are C names or the C++ runtime's own, its classes' tables
  // included.
  std::string entity = name;
  for (const char* table : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
    if (StartsWith(entity, table)) entity.erase(0, strlen(table));
  }
  return entity.find("::") == std::string::npos || StartsWith(entity, "std::") ||
         StartsWith(entity, "__cxxabiv1::") || StartsWith(entity, "__gnu_cxx::") ||
         StartsWith(entity, "operator ");
}

class LibraryExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ReadDynamicTable(CAMLINK_SHARED_LIBRARY, m_table)); }
  DynamicTable m_table;
};

TEST_F(LibraryExports, ExactlyThePublicInterfaceIsExported) {
  std::set<std::string> exported;
  for (const DynamicSymbol& s : m_table.symbols) {
    if (s.defined) exported.insert(s.name);
  }
  for (const std::string& name : exported) {
    EXPECT_EQ(PublicInterface().count(name), 1u) << "exported but not public: " << name;
  }
  for (const std::string& name : PublicInterface()) {
    EXPECT_EQ(exported.count(name), 1u) << "public but not exported: " << name;
  }
}

TEST_F(LibraryExports, SonameCarriesTheMajorVersion) {
  EXPECT_EQ(m_table.soname, "libcamlink.so.1");
}

TEST_F(LibraryExports, ImportsOnlyTheRuntimeAndTheHostsLibraries) {
  int imports = 0;
  for (const DynamicSymbol& s : m_table.symbols) {
    if (s.defined) continue;
    ++imports;
    EXPECT_TRUE(IsAllowedImport(s.name)) << "imported: " << s.name;
  }
  EXPECT_GT(imports, 0);
}

// Nothing runs when the library is loaded or unloaded: no global needs a
// constructor or a destructor, so a host thread still in a wait while the
// process exits never meets a destroyed object.
TEST_F(LibraryExports, NoGlobalIsConstructedAtLoad) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers add their own load-time constructors";
#endif
  ASSERT_TRUE(m_table.hasSymbolTable) << "the library was stripped";
  for (const std::string& name : m_table.loadTimeInitializers) ADD_FAILURE() << name;
}

}  // namespace
}  // namespace camlink_test
