#ifndef CAMLINK_TESTS_SUPPORT_BYTES_H_
#define CAMLINK_TESTS_SUPPORT_BYTES_H_

#include <stddef.h>

namespace camlink_test {

// True when each of the `n` bytes at `p` is `value`: outputs filled with a
// byte before a call and found so afterwards were left alone.
inline bool AllBytesAre(const void* p, size_t n, unsigned char value) {
  const unsigned char* bytes = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_BYTES_H_
