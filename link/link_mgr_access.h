#ifndef CAMLINK_LINK_LINK_MGR_ACCESS_H_
#define CAMLINK_LINK_LINK_MGR_ACCESS_H_

#include <stddef.h>

#include "camlink/link_mgr.h"

// Internal seams of the link manager for the library's own tests. Not part of
// the shared library's interface.
struct LinkMgrAccess {
  // Destroys the manager, if any, so the next GetInstance builds a fresh one.
  static void Reset();
  // Number of entries in the command queue.
  static size_t QueueSize(CLinkMgr& mgr);
  // The master's play list: its length, and an entry added to it.
  static size_t PlayListSize(CLinkMgr& mgr);
  static void AddToPlayList(CLinkMgr& mgr, const PlayClipInfo& clip);
  // The queue and card mutexes, for a test that holds them while another
  // thread works, or that sees whether another thread can have them.
  static pthread_mutex_t* QueueMutex(CLinkMgr& mgr);
  static pthread_mutex_t* CardMutex(CLinkMgr& mgr);
};

#endif  // CAMLINK_LINK_LINK_MGR_ACCESS_H_
