// The facade's slot-queue and node members: forwarders that answer -1 or
// false when the facade has no manager.

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"

int CLinkIF::GetNode(int index) { return m_pMgr == nullptr ? -1 : m_pMgr->GetNode(index); }

bool CLinkIF::IsEjectQueue(bool lock) { return m_pMgr != nullptr && m_pMgr->IsEjectQueue(lock); }

bool CLinkIF::IsSlotQueue(bool lock) { return m_pMgr != nullptr && m_pMgr->IsSlotQueue(lock); }
