#ifndef CAMLINK_SIM_TEMP_DIR_H_
#define CAMLINK_SIM_TEMP_DIR_H_

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes.

#include <string>

namespace camsim {

class TempDir {
 public:
  TempDir() = default;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { Remove(); }

  // False with `error` filled when the directory cannot be made.
  bool Create(const std::string& prefix, std::string& error);
  // Makes a subdirectory and returns its path, or "" on failure.
  std::string Sub(const std::string& name) const;
  const std::string& Path() const { return m_path; }
  void Remove();

 private:
  std::string m_path;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_TEMP_DIR_H_
