#include "transport/exchange_names.h"

#include "camlink/link_util.h"

namespace camsim {

std::set<std::string> ExchangeFileNames(CLinkUtil& names) {
  std::set<std::string> files;
  // Type 0 ("none") names no file that is ever written.
  for (int type = LK_CMD_PL; type < LK_CMD_TYPE_NUM; ++type) {
    LinkQueue q = LinkQueue();
    q.type = static_cast<LK_CMD_TYPE>(type);
    std::string name = names.GetCmdName(q);
    if (name.empty()) continue;
    files.insert(name);
    // Only commands are answered with a completion file.
    if (type <= LK_CMD_SERVICELOG) files.insert(name + ".cmp");
  }
  return files;
}

}  // namespace camsim
