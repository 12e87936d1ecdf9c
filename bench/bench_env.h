#ifndef CAMLINK_BENCH_BENCH_ENV_H_
#define CAMLINK_BENCH_BENCH_ENV_H_

#include <string>

#include "camlink/link_mgr.h"

namespace camlink_bench {

// A fresh link manager in `role` ("MODE3D" value 1 or 2, or "MODESYNC" for the
// sync-playback roles) with its own exchange directory; the host logger keeps
// nothing. The directory is removed when the environment goes.
class BenchEnv {
 public:
  explicit BenchEnv(const char* mode3d, const char* modesync = nullptr);
  ~BenchEnv();

  CLinkMgr& Mgr() { return *CLinkMgr::GetInstance(); }
  void SetRole(const char* mode3d, const char* modesync = nullptr);
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  const std::string& Dir() const { return m_dir; }

 private:
  std::string m_dir;
};

}  // namespace camlink_bench

#endif  // CAMLINK_BENCH_BENCH_ENV_H_
