// libcamlink's dynamic symbol table: it exports exactly the public interface
// (the classes CLinkIF, CLinkMgr, CLinkUtil and CLkLog, the free functions,
// and the empty destructors of the host interfaces it provides), none of
// their private members and nothing of the library's insides, under the
// version node CAMLINK_1 and the SONAME libcamlink.so.1, in every build type
// and instrumented build alike; and all it imports are the C and C++ runtimes
// and the host's logger and clip library.

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>

#include "package/dynamic_table.h"

namespace camlink_test {
namespace {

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
      // The host interfaces' destructors, tables and type information.
      "q7_middle_clip_manager::ICondition::~ICondition",
      "vtable for q7_middle_clip_manager::ICondition",
      "typeinfo for q7_middle_clip_manager::ICondition",
      "typeinfo name for q7_middle_clip_manager::ICondition",
      "q7_middle_clip_manager::ICompare::~ICompare", "vtable for q7_middle_clip_manager::ICompare",
      "typeinfo for q7_middle_clip_manager::ICompare",
      "typeinfo name for q7_middle_clip_manager::ICompare", "IVideoGetting::~IVideoGetting",
      "vtable for IVideoGetting", "typeinfo for IVideoGetting", "typeinfo name for IVideoGetting",
  };
  return names;
}

// The host's entities: the classes and functions declared in hostlib/ (the
// host SDK seam), and CReferer, built into the host's video accessor. A class
// is named alone (its type information) or before its members or template
// arguments.
bool IsHostEntity(const std::string& name) {
  static const char* const kClasses[] = {
      "COutputLog",    "CClip",         "IClip",  "CShot",    "CShotManager",
      "I3DPair",       "CClipUtil",     "CTimecode", "CFrameRate", "CCodec",
      "CVideoGetting", "IVideoGetting", "CRefer", "CReferer", "CReferCount",
  };
  if (StartsWith(name, "q7_middle_clip_manager::") || name == "GetScanLine") return true;
  for (const char* cls : kClasses) {
    size_t size = strlen(cls);
    if (name.compare(0, size, cls) != 0) continue;
    if (name.size() == size || name[size] == ':' || name[size] == '<') return true;
  }
  return false;
}

// What libcamlink may take from outside: the C and C++ runtimes, and the
// host's logger and clip library (through port/host_sdk.h).
bool IsAllowedImport(const std::string& name) {
  return IsHostEntity(name) || IsRuntimeSymbol(name);
}

// The entity a table or type information belongs to.
std::string EntityOf(const std::string& name) {
  for (const char* table : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
    if (StartsWith(name, table)) return name.substr(strlen(table));
  }
  return name;
}

// An inline entity of a header the library shares with its users: a member of
// an exported class or of a host class that the header defines (an implicit
// constructor or destructor), the type information of a host class without a
// home, or placement new and delete, inline in the C++ runtime's header. Its
// definition is weak: every object that uses it emits it where the compiler
// does not expand it (without optimisation, or for the sanitizers' checks of
// dynamic types), and the loader makes one of them. So it is no part of the
// library's interface, whether or not a build happens to export it; a strong
// definition always is, and must be listed.
bool IsSharedInlineEntity(const DynamicSymbol& s) {
  if (!s.weak) return false;
  std::string entity = EntityOf(s.name);
  for (const char* cls : {"CLinkIF::", "CLinkMgr::", "CLinkUtil::", "CLkLog::"}) {
    if (StartsWith(entity, cls)) return true;
  }
  return IsHostEntity(entity) || StartsWith(entity, "operator new") ||
         StartsWith(entity, "operator delete");
}

class LibraryExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ReadDynamicTable(CAMLINK_SHARED_LIBRARY, m_table)); }
  DynamicTable m_table;
};

TEST_F(LibraryExports, ExactlyThePublicInterfaceIsExported) {
  std::set<std::string> exported;
  for (const DynamicSymbol& s : m_table.symbols) {
    if (!s.defined) continue;
    if (PublicInterface().count(s.name) != 0 || !IsSharedInlineEntity(s)) exported.insert(s.name);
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
