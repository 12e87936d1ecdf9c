/*
 * Computes the reflected CRC-32 with a 256-entry table built at compile time. The running value is
 * inverted on entry and on exit, which is what lets a returned CRC be passed back in to continue
 * over more data.
 */
#include "command/crc32.h"

namespace camlink {
namespace {

struct Crc32Table {
  uint32_t entry[256];
};

constexpr Crc32Table MakeTable() {
  Crc32Table table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t value = byte;
    // Shifts one bit at a time and folds in the polynomial whenever a set low bit drops off, so
    // entry[b] is the remainder of byte b alone.
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    table.entry[byte] = value;
  }
  return table;
}

// Built by the compiler: nothing runs when the library is loaded.
constexpr Crc32Table kTable = MakeTable();

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint32_t value = ~crc;
  for (size_t i = 0; i < size; ++i) value = kTable.entry[(value ^ p[i]) & 0xFFu] ^ (value >> 8);
  return ~value;
}

}  // namespace camlink
