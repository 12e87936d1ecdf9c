// Finding a clip on one of the slave's cards by slot and name.

#include <exception>
#include <string>

#include "camlink/link_util.h"
#include "port/host_adapters.h"
#include "link/log.h"

namespace {
const unsigned long kAnyDuration = 0xFFFFFFFFUL;
}  // namespace

bool CLinkUtil::SearchClip(q7_middle_clip_manager::CRoot** roots, CClip& clip,
                           unsigned long slot, std::string& name, unsigned long duration) {
  // A clip whose name is exactly the wanted one.
  class CIsMatch : public camlink::host::ConditionBase<CIsMatch> {
   public:
    explicit CIsMatch(const std::string& wanted) : m_name(wanted) {}
    bool Matches(IClip& candidate) {
      std::string candidateName;
      camlink::host::HandleName(candidate, candidateName);
      return candidateName == m_name;
    }

   private:
    std::string m_name;
  };

  // The clip library's standard order turned round.
  class CReverseCompare : public camlink::host::CompareBase<CReverseCompare> {
   public:
    bool Before(IClip& a, IClip& b) {
      return !q7_middle_clip_manager::CClipCompare::IsLessThan(a, b);
    }
  };

  try {
    CIsMatch condition(name);
    // Only the two slave slots have a root; any other slot finds nothing.
    if (roots == nullptr || slot > 1 || roots[slot] == nullptr) return false;
    CReverseCompare order;
    if (camlink::host::RootSearch(*roots[slot], clip, condition, order) != 0) {
      LK_LOG(LK_LOG_WARN, "Not Found (%d:%s)", static_cast<int>(slot), name.c_str());
      return false;
    }
    if (static_cast<uint32_t>(duration) != static_cast<uint32_t>(kAnyDuration)) {
      unsigned long found = 0;
      clip.GetDuration(found);
      if (static_cast<uint32_t>(found) != static_cast<uint32_t>(duration)) {
        LK_LOG(LK_LOG_WARN, "Unmatch Duration (%d:%s) (dur:%d <> %d)", static_cast<int>(slot),
               name.c_str(), static_cast<int>(duration), static_cast<int>(found));
        return false;
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
