// The strict reader of command and completion files, through the slave's
// RequestCmd and the master's RespCmd.

#include <string>
#include <vector>

#include "command/cmd_names.h"
#include "command/numbers.h"
#include "command/words.h"
#include "harness/harnesses.h"
#include "harness/harness.h"
#include "harness/support.h"
#include "link/link_mgr_access.h"

namespace camlink_fuzz {
namespace {

// What the strict reader must make of a file, worked out on the whole input
// at once: lines up to the first empty one, "[CMD]", "[RESP]" and "[RESPSUB]"
// as tag and value, other lines ignored.
struct Expected {
  int32_t type = LK_CMD_NONE;
  int32_t resp = 0;
  uint32_t respSub = 0xFFFFFFFFu;
  bool hasResp = false;  // a "[RESP]" line of two words or more
  // A "[RESP]" or "[RESPSUB]" value with no digit after its optional sign:
  // the master's answer intake refuses such a file as damaged.
  bool numberWithoutDigits = false;
  // A "[RESP]" or "[RESPSUB]" line that ends the input without its newline:
  // what a writer stopped half-way leaves, refused as cut short.
  bool numberCut = false;
};

Expected ReadLikeTheStrictReader(const std::string& input) {
  Expected e;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    bool cut = end == input.size();
    start = end + 1;
    if (line.empty()) break;
    std::vector<std::string> words = camlink::SplitWords(line);
    if (words.size() < 2) continue;
    if (words[0] == "[CMD]") {
      for (int type = 0; type < LK_CMD_TYPE_NUM; ++type) {
        if (words[1] == camlink::CmdName(type)) {
          e.type = type;
          break;
        }
      }
    } else if (words[0] == "[RESP]") {
      e.resp = camlink::ParseLongPrefix(words[1].c_str());
      e.hasResp = true;
    } else if (words[0] == "[RESPSUB]") {
      e.respSub = camlink::ParseULongPrefix(words[1].c_str());
    }
    if ((words[0] == "[RESP]" || words[0] == "[RESPSUB]") && !camlink::HasDecimalPrefix(words[1].c_str())) {
      e.numberWithoutDigits = true;
    }
    if ((words[0] == "[RESP]" || words[0] == "[RESPSUB]") && cut) e.numberCut = true;
  }
  return e;
}

bool IsQueuedOnTheSlave(int32_t type) {
  return type == LK_CMD_DEL || type == LK_CMD_SVG || type == LK_CMD_Q7INF ||
         type == LK_CMD_Q7STAT;
}

}  // namespace

// The slave reads an arrived command file. No pending card answer exists (the
// library never fills one), so nothing is written: a known type is queued or
// left to the host, and the record's other fields keep the caller's values.
void FuzzRequestCmd(const uint8_t* data, size_t size) {
  const char* h = "request_cmd";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_SLAVE);
  std::string path = WriteInput(camlink::FilePath("arrived"), data, size);
  LinkQueue q = LinkQueue();
  q.error = 7;
  q.answered = true;
  q.timeout = 9;
  int result = mgr.RequestCmd(&path[0], q);

  Expected e = ReadLikeTheStrictReader(std::string(reinterpret_cast<const char*>(data), size));
  FUZZ_EXPECT(h, q.type == e.type);
  FUZZ_EXPECT(h, q.resp == e.resp);
  FUZZ_EXPECT(h, q.respSub == e.respSub);
  FUZZ_EXPECT(h, q.error == 7 && q.answered && q.timeout == 9);
  FUZZ_EXPECT(h, result == (e.type == LK_CMD_NONE ? -1 : 0));
  bool queued = IsQueuedOnTheSlave(e.type);
  FUZZ_EXPECT(h, LinkMgrAccess::QueueSize(mgr) == (queued ? 1u : 0u));
  if (queued) FUZZ_EXPECT(h, mgr.DeleteCmdQueue(q) == 0);
}

// The master takes in a completion file for a queued "Cmd_Del" and, with the
// same input as the path of a failed exchange, the failure.
void FuzzRespCmd(const uint8_t* data, size_t size) {
  const char* h = "resp_cmd";
  CLinkMgr& mgr = Become(LK_MACHINE_3D_MASTER);
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string path = WriteInput(camlink::FilePath("answer.cmp"), data, size);

  // A completion file that arrived.
  LinkQueue queued = LinkQueue();
  queued.type = LK_CMD_DEL;
  FUZZ_EXPECT(h, mgr.SetCmdQueue(queued, std::string()) == 0);
  LinkQueue q = LinkQueue();
  int result = mgr.RespCmd(&path[0], q, 0);
  Expected e = ReadLikeTheStrictReader(input);
  FUZZ_EXPECT(h, q.type == e.type && q.resp == e.resp && q.respSub == e.respSub);
  FUZZ_EXPECT(h, q.error == 0);
  // A "Cmd_Del" answer is always a result: one without its "[RESP]" line,
  // with a result of no digits, or with a result line cut short, is damaged
  // and marks nothing.
  bool whole = e.hasResp && !e.numberWithoutDigits && !e.numberCut;
  FUZZ_EXPECT(h, result == (e.type == LK_CMD_DEL && whole ? 0 : -1));
  if (result == 0) {
    // The answer is there at once: the wait returns without sleeping.
    LinkQueue waited = queued;
    FUZZ_EXPECT(h, mgr.WaitCmdQueue(waited) == 0);
    FUZZ_EXPECT(h, waited.resp == e.resp && waited.respSub == e.respSub && waited.error == 0);
  } else {
    FUZZ_EXPECT(h, mgr.DeleteCmdQueue(queued) == 0);
  }

  // A failed exchange: the input up to its first NUL names the expected
  // completion file.
  std::string expected = input.substr(0, input.find('\0'));
  FUZZ_EXPECT(h, mgr.SetCmdQueue(queued, std::string()) == 0);
  LinkQueue failed = LinkQueue();
  FUZZ_EXPECT(h, mgr.RespCmd(&expected[0], failed, 5) == -1);
  size_t slash = expected.rfind('/');
  size_t suffix = expected.rfind(".cmp");
  bool named = slash != std::string::npos && suffix != std::string::npos && suffix > slash;
  int32_t type = named ? camlink::CmdTypeOf(expected.substr(slash + 1, suffix - slash - 1)) : 0;
  FUZZ_EXPECT(h, failed.type == type);
  FUZZ_EXPECT(h, failed.resp == (named ? -1 : 0));
  FUZZ_EXPECT(h, failed.respSub == LK_NO_RESPSUB && failed.error == 5);
  if (type == LK_CMD_DEL) {
    LinkQueue waited = queued;
    FUZZ_EXPECT(h, mgr.WaitCmdQueue(waited) == 0);
    FUZZ_EXPECT(h, waited.resp == -1 && waited.error == 5);
  } else {
    FUZZ_EXPECT(h, mgr.DeleteCmdQueue(queued) == 0);
  }
  FUZZ_EXPECT(h, LinkMgrAccess::QueueSize(mgr) == 0u);
}

}  // namespace camlink_fuzz
