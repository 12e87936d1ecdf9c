// The node list: integer node numbers the host registers and reads back by
// position. The library gives them no meaning, and the host keeps additions
// apart from reads, so the list takes no lock.

#include <exception>

#include "camlink/link_mgr.h"
#include "link/log.h"

void CLinkMgr::AddNode(int node) {
  LK_LOG(LK_LOG_INFO, "AddNode(%d)", node);
  try {
    m_nodes.push_back(node);
  } catch (const std::exception&) {
    // Out of memory: the node is not registered.
  }
}

int CLinkMgr::GetNode(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return -1;
  return m_nodes[static_cast<size_t>(index)];
}
