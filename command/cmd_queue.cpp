// The master's command queue: recording a command, waiting for its answer,
// marking the answer and removing entries.
//
// Every access to the queue runs under the queue mutex, also on the master,
// so the waiting thread, the answering thread and the queuing threads never
// race; the wait releases the mutex while it sleeps between its polls.

#include <string.h>

#include <algorithm>

#include "camlink/link_mgr.h"
#include "command/cmd_file_writer.h"
#include "command/cmd_names.h"
#include "command/file_writer.h"
#include "command/queue_removal.h"
#include "command/seal.h"
#include "command/sealed_write.h"
#include "link/log.h"
#include "link/mutex_lock.h"
#include "link/poll_wait.h"

using camlink::CmdName;
using camlink::MutexLock;

namespace {

// The generic command file: "[CMD] <name>" and, when given, the parameter
// text as it stands.
std::string GenericContent(int32_t type, const std::string& param) {
  std::string content = "[CMD] ";
  content += CmdName(type);
  content += '\n';
  if (!param.empty()) {
    content += param;
    content += '\n';
  }
  return content;
}

// Opens and locks the command file of `type` before any mutex is taken; on
// a lock not had within the bound the file is still open.
bool TakeGenericCmdFile(int32_t type, const char* function, camlink::FileWriter& writer) {
  return camlink::TakeFileToWrite(camlink::CmdFilePath(type), function, writer) ==
         camlink::TakeOutcome::kTaken;
}

// Types whose command file is written by the subsystem that owns the command.
bool HasOwnCmdFile(int32_t type) {
  return type == LK_CMD_PL || type == LK_CMD_DEL || type == LK_CMD_SVG || type == LK_CMD_SEEK ||
         type == LK_CMD_CHKCLIP;
}

}  // namespace

std::vector<LinkQueue>::iterator CLinkMgr::FindQueueLocked(const LinkQueue& q) {
  return std::find_if(m_cmdQueue.begin(), m_cmdQueue.end(), IsMatchQueue(q));
}

int CLinkMgr::IsCmdQueue(LinkQueue& q) {
  if (q.type > LK_CMD_SERVICELOG) return 0;
  if (q.type == LK_CMD_Q7INF || q.type == LK_CMD_Q7STAT) return 2;
  return 1;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature takes a copy
int CLinkMgr::SetCmdQueue(LinkQueue& q, std::string param) {
  if (!IsMasterSide() || !camlink::IsValidCmdType(q.type)) return -1;
  if (IsCmdQueue(q) == 0) return 0;
  try {
    // The file is taken first and written only once the entry is sure to be
    // queued: a refused second command of a type leaves the file, and the
    // sequence its answer must carry, as they were.
    bool generic = !HasOwnCmdFile(q.type);
    std::string content = generic ? GenericContent(q.type, param) : std::string();
    size_t size = content.size();
    camlink::FileWriter writer;
    bool taken = !generic || TakeGenericCmdFile(q.type, "SetCmdQueue", writer);
    if (!taken && !writer.IsOpen()) return -1;
    if (taken) {
      MutexLock lock(&m_queueMutex);
      if (FindQueueLocked(q) != m_cmdQueue.end()) {
        LK_LOG(LK_LOG_WARN, "Already exist Queue (%s)", CmdName(q.type));
        return -1;
      }
      if (!generic || camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand,
                                           "SetCmdQueue", &size)) {
        q.timeout = camlink::kWaitSeconds;
        q.answered = false;
        q.respSub = LK_NO_RESPSUB;
        q.error = 0;
        LK_LOG(LK_LOG_TRACE, "SetQueue(%s)", CmdName(q.type));
        m_cmdQueue.push_back(q);
        return 0;
      }
    }
    LK_LOG(LK_LOG_ERROR, "write err(Size:%d %s)", static_cast<int>(size), writer.ErrorText());
    return -1;
  } catch (const std::exception&) {
    return -1;
  }
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature takes a copy
int CLinkMgr::CreateCmdFile(LinkQueue& q, std::string param) {
  if (!IsMasterSide() || !camlink::IsValidCmdType(q.type)) return -1;
  try {
    std::string content = GenericContent(q.type, param);
    camlink::FileWriter writer;
    if (TakeGenericCmdFile(q.type, "CreateCmdFile", writer)) {
      if (camlink::WriteSealed(writer, content, camlink::SealedFile::kCommand, "CreateCmdFile")) {
        return 0;
      }
    } else if (!writer.IsOpen()) {
      return -1;
    }
  } catch (const std::exception&) {
  }
  LK_LOG(LK_LOG_ERROR, "Create CmdFile Err");
  return -1;
}

int CLinkMgr::WaitCmdQueue(LinkQueue& q) {
  if (!IsMasterSide()) return -1;
  MutexLock lock(&m_queueMutex);
  if (m_cmdQueue.empty()) return -1;
  std::vector<LinkQueue>::iterator entry = FindQueueLocked(q);
  if (entry == m_cmdQueue.end()) return 0;  // nothing to wait for

  camlink::PollTicker ticker(&m_queueChanged, &m_queueMutex);
  int budget = camlink::kPollBudgetMs;
  int result;
  for (;;) {
    if (entry->timeout <= 0) {
      result = entry->answered ? 0 : -1;
      if (result != 0) LK_LOG(LK_LOG_WARN, "%s Timeout!", CmdName(entry->type));
      break;
    }
    if (entry->answered) {
      result = 0;
      break;
    }
    int due = ticker.Wait();
    // Another thread may have removed or moved the entry meanwhile.
    entry = FindQueueLocked(q);
    if (entry == m_cmdQueue.end()) {
      LK_LOG(LK_LOG_WARN, "%s is Deleted!", CmdName(q.type));
      return -1;
    }
    for (int poll = 0; poll < due; ++poll) {
      if (camlink::CountPoll(budget)) entry->timeout -= 1;
    }
  }
  q.resp = entry->resp;
  q.respSub = entry->respSub;
  q.error = entry->error;
  LK_LOG(LK_LOG_TRACE, "Erase Queue(%s)", CmdName(entry->type));
  camlink::RemoveAndWake(m_cmdQueue, entry, &m_queueChanged);
  return result;
}

int CLinkMgr::DeleteCmdQueueLocked(LinkQueue& q, const char* function) {
  std::vector<LinkQueue>::iterator entry = FindQueueLocked(q);
  if (entry == m_cmdQueue.end()) return -1;
  LK_LOG_AS(function, LK_LOG_TRACE, "Erase Queue(%s)", CmdName(entry->type));
  camlink::RemoveAndWake(m_cmdQueue, entry, &m_queueChanged);  // its waiter ends at once
  return 0;
}

int CLinkMgr::DeleteCmdQueue(LinkQueue& q) {
  MutexLock lock(&m_queueMutex);
  return DeleteCmdQueueLocked(q, "DeleteCmdQueue");
}

int CLinkMgr::RespCmdQueue(LinkQueue& q) {
  if (!IsMasterSide()) return -1;
  MutexLock lock(&m_queueMutex);
  std::vector<LinkQueue>::iterator entry = FindQueueLocked(q);
  if (entry == m_cmdQueue.end()) {
    LK_LOG(LK_LOG_WARN, "NO Queue %s", CmdName(q.type));
    return -1;
  }
  LK_LOG(LK_LOG_INFO, "Resp %s %d", CmdName(q.type), q.resp);
  entry->resp = q.resp;
  entry->respSub = q.respSub & 0xFFFFFFFFUL;
  entry->error = q.error;
  entry->answered = true;
  pthread_cond_broadcast(&m_queueChanged);
  return 0;
}

void CLinkMgr::ClearQueue() {
  MutexLock lock(&m_queueMutex);
  memset(m_slotId, 0, sizeof m_slotId);
  m_loadQueue.clear();
  m_ejectQueue.clear();
}
