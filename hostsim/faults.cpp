/*
 * Keeps one atomic failure code per query, all zero after construction; each query reads its own
 * code to decide whether to fail.
 */
#include "hostsim/faults.h"

namespace hostsim {

FaultSwitch::FaultSwitch() { HealAll(); }

void FaultSwitch::Fail(Op op, int code) { m_codes[static_cast<int>(op)].store(code); }

void FaultSwitch::HealAll() {
  for (std::atomic<int>& code : m_codes) code.store(0);
}

int FaultSwitch::ResultOf(Op op) const { return m_codes[static_cast<int>(op)].load(); }

}  // namespace hostsim
