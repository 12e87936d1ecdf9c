#ifndef CAMLINK_COMMAND_CRC32_H_
#define CAMLINK_COMMAND_CRC32_H_

#include <stddef.h>
#include <stdint.h>

namespace camlink {

// CRC-32 (the reflected polynomial 0xEDB88320, initial and final value all
// ones), one table lookup per byte. Continues `crc` from an earlier part of
// the same data: Crc32(b, nb, Crc32(a, na)) equals the CRC of a then b.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_CRC32_H_
