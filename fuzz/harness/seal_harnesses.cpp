// The slave's intake of command files with the seal on.

#include <stdlib.h>

#include <string>

#include "command/cmd_names.h"
#include "command/seal.h"
#include "harness/harnesses.h"
#include "harness/harness.h"
#include "harness/support.h"
#include "link/link_mgr_access.h"

namespace camlink_fuzz {
namespace {

// CRC-32 computed bit by bit, apart from the library's table.
uint32_t BitwiseCrc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool AllOf(const std::string& text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// Whether a command file carries a valid seal: "[CMD] name sequence 0xCHECK"
// with single blanks, a known name, a decimal sequence of 64 bits, eight
// upper-case hexadecimal digits, and a check that matches.
bool HasValidSeal(const std::string& input) {
  size_t end = input.find('\n');
  if (end == std::string::npos || input.compare(0, 6, "[CMD] ") != 0) return false;
  std::string first = input.substr(6, end - 6);
  size_t a = first.find(' ');
  size_t b = a == std::string::npos ? a : first.find(' ', a + 1);
  if (b == std::string::npos || first.find(' ', b + 1) != std::string::npos) return false;
  std::string name = first.substr(0, a);
  std::string sequence = first.substr(a + 1, b - a - 1);
  std::string check = first.substr(b + 1);
  if (name.empty() || (camlink::CmdTypeOf(name) == 0 && name != "none")) return false;
  if (!AllOf(sequence, "0123456789") || sequence.size() > 20) return false;
  if (sequence.size() == 20 && sequence > "18446744073709551615") return false;
  if (check.size() != 10 || check.compare(0, 2, "0x") != 0 ||
      !AllOf(check.substr(2), "0123456789ABCDEF")) {
    return false;
  }
  uint32_t crc = BitwiseCrc32(name + " " + sequence + "\n" + input.substr(end + 1));
  return strtoul(check.c_str() + 2, nullptr, 16) == crc;
}

}  // namespace

// A slave that has taken no command in yet (so any sequence is new) reads an
// arrived file: it takes it only with a valid seal, and then as the strict
// reader does; a refused file sets no type and queues nothing.
void FuzzSealedRequestCmd(const uint8_t* data, size_t size) {
  const char* h = "sealed_request_cmd";
  std::string input(reinterpret_cast<const char*>(data), size);
  camlink::ForgetSeal();
  setenv("LK_SEAL", "1", 1);
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  unsetenv("LK_SEAL");  // the next harness's Become() switches it off again
  std::string path = WriteInput(camlink::FilePath("arrived"), data, size);
  LinkQueue q = LinkQueue();
  int result = mgr.RequestCmd(&path[0], q);
  if (!HasValidSeal(input)) {
    FUZZ_EXPECT(h, result == -1 && q.type == LK_CMD_NONE);
    FUZZ_EXPECT(h, LinkMgrAccess::QueueSize(mgr) == 0u);
    return;
  }
  FUZZ_EXPECT(h, result == (q.type == LK_CMD_NONE ? -1 : 0));
  if (LinkMgrAccess::QueueSize(mgr) != 0) FUZZ_EXPECT(h, mgr.DeleteCmdQueue(q) == 0);
}

}  // namespace camlink_fuzz
