#ifndef CAMLINK_TESTS_SUPPORT_ROLE_ENV_H_
#define CAMLINK_TESTS_SUPPORT_ROLE_ENV_H_

#include <stdlib.h>

namespace camlink_test {

// Sets the role variables "MODE3D" and "MODESYNC" (null: absent), as the
// camera's start-up script would, before the manager reads them.
inline void SetRoleVariables(const char* mode3d, const char* modesync) {
  const char* const names[] = {"MODE3D", "MODESYNC"};
  const char* const values[] = {mode3d, modesync};
  for (int i = 0; i < 2; ++i) {
    if (values[i] != nullptr) {
      setenv(names[i], values[i], 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_ROLE_ENV_H_
