// The slave's intake of arrived command files and the wait for a request.

#include <exception>

#include "camlink/link_mgr.h"
#include "command/cmd_names.h"
#include "command/queue_removal.h"
#include "command/seal.h"
#include "command/strict_reader.h"
#include "link/log.h"
#include "link/mutex_lock.h"
#include "link/poll_wait.h"

using camlink::CmdName;
using camlink::MutexLock;

namespace {

// A pending card answer that could not be written waits for the next request,
// unless a newer one took its place meanwhile.
void PutBackPending(std::string& slot, std::string& pending) {
  if (slot.empty()) slot.swap(pending);
}

}  // namespace

int CLinkMgr::RequestCmd(char* path, LinkQueue& q) {
  if (!IsSlaveSide() || path == nullptr) return -1;
  q.type = LK_CMD_NONE;
  q.resp = 0;
  q.respSub = LK_NO_RESPSUB;

  camlink::LineReader reader;
  camlink::ReceivedOpen opened = camlink::OpenReceived(reader, path, __func__);
  if (opened != camlink::ReceivedOpen::kOpened) {
    if (opened == camlink::ReceivedOpen::kUnopened) LK_LOG(LK_LOG_ERROR, "%s open err", path);
    return -1;
  }
  camlink::ReadCmdLines(reader, q, "RequestCmd");
  reader.Close();

  try {
    if (q.type == LK_CMD_Q7INF || q.type == LK_CMD_Q7STAT) {
      // A card request is answered at once from a pending text, if any.
      std::string pending;
      {
        MutexLock lock(&m_queueMutex);
        pending.swap(q.type == LK_CMD_Q7INF ? m_infoAnswer : m_statAnswer);
      }
      if (!pending.empty()) {
        int result = WriteRespFile(q, &pending);
        if (result != 0) {
          MutexLock lock(&m_queueMutex);
          PutBackPending(q.type == LK_CMD_Q7INF ? m_infoAnswer : m_statAnswer, pending);
        }
        return result;
      }
    } else if (q.type != LK_CMD_DEL && q.type != LK_CMD_SVG) {
      return q.type == LK_CMD_NONE ? -1 : 0;  // the host acts on the type
    }
    MutexLock lock(&m_queueMutex);
    if (FindQueueLocked(q) == m_cmdQueue.end()) {
      m_cmdQueue.push_back(q);
      pthread_cond_broadcast(&m_queueChanged);  // wakes a WaitRequest for it
    }
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

int CLinkMgr::WaitRequest(LinkQueue& q) {
  if (!IsSlaveSide()) return -1;
  q.timeout = camlink::kWaitSeconds;

  MutexLock lock(&m_queueMutex);
  std::vector<LinkQueue>::iterator entry = FindQueueLocked(q);
  camlink::PollTicker ticker(&m_queueChanged, &m_queueMutex);
  int budget = camlink::kPollBudgetMs;
  while (entry == m_cmdQueue.end()) {
    int due = ticker.Wait();
    entry = FindQueueLocked(q);
    bool expired = false;
    for (int poll = 0; poll < due && !expired; ++poll) {
      if (camlink::CountPoll(budget)) expired = (--q.timeout <= 0);
    }
    if (!expired) continue;
    // Time-out; a request that arrived at this very last poll is still taken
    // off the queue.
    LK_LOG(LK_LOG_WARN, "%s Timeout!", CmdName(q.type));
    if (entry != m_cmdQueue.end()) {
      LK_LOG(LK_LOG_TRACE, "Erase Queue(%s)", CmdName(entry->type));
      camlink::RemoveAndWake(m_cmdQueue, entry, &m_queueChanged);
    }
    return -1;
  }
  LK_LOG(LK_LOG_TRACE, "Erase Queue(%s)", CmdName(entry->type));
  camlink::RemoveAndWake(m_cmdQueue, entry, &m_queueChanged);
  return 0;
}
