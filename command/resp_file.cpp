// Completion files: the slave's answers, and the master's intake of them.

#include <exception>
#include <string>

#include "camlink/link_mgr.h"
#include "command/answer_file.h"
#include "command/cmd_names.h"
#include "command/seal.h"
#include "command/strict_reader.h"
#include "link/log.h"
#include "link/mutex_lock.h"

using camlink::CmdName;
using camlink::MutexLock;

// Writes the completion file of q.type: the result form when `text` is null,
// otherwise the text form with the caller's text as it stands. The file is
// taken (opened and locked) before the queue mutex: a transport that holds
// the old answer delays this answer only, never the queue's other users.
int CLinkMgr::WriteRespFile(LinkQueue& q, const std::string* text) {
  if (!IsSlaveSide() || !camlink::IsValidCmdType(q.type)) return -1;
  const char* name = CmdName(q.type);
  LK_LOG_AS("CreateRespFile", text != nullptr ? LK_LOG_TRACE : LK_LOG_INFO,
            "CreateRespFile(Cmd:%s)", name);
  bool written = false;
  try {
    std::string content = camlink::AnswerContent(q.type, static_cast<int32_t>(q.resp),
                                                 static_cast<uint32_t>(q.respSub), text);
    camlink::FileWriter writer;
    if (!camlink::TakeAnswerFile(q.type, writer, content.size())) return -1;
    MutexLock lock(&m_queueMutex);
    written = camlink::WriteAnswer(writer, content);
    if (text != nullptr && q.type == LK_CMD_Q7INF) {
      LK_LOG_AS("CreateRespFile", LK_LOG_INFO, "CreateRespFile(Cmd:%s)", name);
    }
    // An answered delete or salvage request leaves the slave's queue once its
    // answer is written; after a failed write it stays, as before the call.
    if (written && (q.type == LK_CMD_DEL || q.type == LK_CMD_SVG)) {
      DeleteCmdQueueLocked(q, "DeleteCmdQueue");
    }
  } catch (const std::exception&) {
    written = false;
  }
  return written ? 0 : -1;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature takes a copy
int CLinkMgr::CreateRespFile(LinkQueue& q, std::string text) { return WriteRespFile(q, &text); }

int CLinkMgr::CreateRespFile(LinkQueue& q) { return WriteRespFile(q, nullptr); }

int CLinkMgr::RespCmd(char* path, LinkQueue& q, int error) {
  if (!IsMasterSide() || path == nullptr) return -1;
  q.error = error;
  q.resp = 0;
  q.respSub = LK_NO_RESPSUB;
  q.type = LK_CMD_NONE;

  if (error == 0) {
    camlink::LineReader reader;
    camlink::ReceivedOpen opened = camlink::OpenReceived(reader, path, __func__);
    if (opened != camlink::ReceivedOpen::kOpened) {
      if (opened == camlink::ReceivedOpen::kUnopened) LK_LOG(LK_LOG_ERROR, "%s open err", path);
      return -1;
    }
    camlink::CmdLinesSeen seen;
    camlink::ReadCmdLines(reader, q, "RespCmd", &seen);
    reader.Close();
    // A damaged answer must not read as success: a result without digits, or
    // an answer whose "[RESP]" line was lost and that holds no answer text,
    // would read as 0, and a result line cut short as another result. Such a
    // file marks nothing; the master's wait goes on as if it had not come.
    if (!seen.numberWithoutDigits.empty()) {
      LK_LOG(LK_LOG_TRACE, "Invalid line(%s)", seen.numberWithoutDigits.c_str());
      return -1;
    }
    if (!seen.cutNumber.empty()) {
      LK_LOG(LK_LOG_ERROR, "%s cut short: %s", path, seen.cutNumber.c_str());
      return -1;
    }
    const char* needed = camlink::WholeAnswerTag(q.type);
    if (needed != nullptr && !seen.Has("[RESP]") && !seen.Has(needed)) {
      LK_LOG(LK_LOG_ERROR, "No result(%s)", path);
      return -1;
    }
    return RespCmdQueue(q);
  }

  // The exchange failed: the expected completion file's name tells the type.
  try {
    std::string expected(path);
    size_t slash = expected.rfind('/');
    size_t suffix = expected.rfind(".cmp");
    if (slash != std::string::npos && suffix != std::string::npos && suffix > slash) {
      q.type = static_cast<LK_CMD_TYPE>(
          camlink::CmdTypeOf(expected.substr(slash + 1, suffix - slash - 1)));
      q.resp = -1;
    } else {
      LK_LOG(LK_LOG_ERROR, "Unknown Cmd(%s)", path);
    }
  } catch (const std::exception&) {
    LK_LOG(LK_LOG_ERROR, "Unknown Cmd(%s)", path);
  }
  LK_LOG(LK_LOG_WARN, "RespCmd[type:%d] Err(%d)", static_cast<int>(q.type), error);
  RespCmdQueue(q);
  return -1;
}
