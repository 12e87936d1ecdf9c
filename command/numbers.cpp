/*
 * Parses decimal integers into 32-bit values in two styles. The Prefix functions skip leading
 * blanks and read the digits that follow, clamping signed results and wrapping unsigned ones. The
 * Word functions require the whole string to be one in-range number. Both share ReadMagnitude,
 * whose magnitude saturates past 32 bits.
 */
#include "command/numbers.h"

#include <ctype.h>
#include <stdio.h>

namespace camlink {
namespace {

const uint64_t kOverflow = 0x100000000ULL;  // any magnitude past 32 bits

// Reads an optional sign and the digits that follow it from `p`. The magnitude
// stops growing once it passes 32 bits, so long digit runs cannot overflow.
struct Magnitude {
  bool negative = false;
  bool hasDigits = false;
  uint64_t value = 0;
  const char* end = nullptr;
};

Magnitude ReadMagnitude(const char* p) {
  Magnitude m;
  if (*p == '+' || *p == '-') {
    m.negative = (*p == '-');
    ++p;
  }
  while (*p >= '0' && *p <= '9') {
    m.hasDigits = true;
    // Once the value reaches 2^32 it stops growing. Every caller treats any value above 0xFFFFFFFF
    // alike, so the exact excess never matters, and (2^32 - 1) * 10 + 9 stays far below 2^64.
    if (m.value < kOverflow) m.value = m.value * 10 + static_cast<uint64_t>(*p - '0');
    ++p;
  }
  m.end = p;
  return m;
}

const char* SkipBlanks(const char* p) {
  while (*p != '\0' && isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

int32_t ClampSigned(const Magnitude& m) {
  if (m.negative) {
    // A magnitude of 0x80000000 or more gives INT32_MIN, so "-2147483648" is reached without
    // negating a value that does not fit in int32_t.
    return m.value >= 0x80000000ULL ? INT32_MIN : -static_cast<int32_t>(m.value);
  }
  return m.value > 0x7FFFFFFFULL ? INT32_MAX : static_cast<int32_t>(m.value);
}

uint32_t WrapUnsigned(const Magnitude& m) {
  if (m.value > 0xFFFFFFFFULL) return 0xFFFFFFFFu;
  uint32_t v = static_cast<uint32_t>(m.value);
  // A negative magnitude wraps modulo 2^32: "-1" gives 0xFFFFFFFF. Any magnitude past 32 bits
  // gives 0xFFFFFFFF whatever its sign.
  return m.negative ? static_cast<uint32_t>(0u - v) : v;
}

bool InSignedRange(const Magnitude& m) {
  return m.negative ? m.value <= 0x80000000ULL : m.value <= 0x7FFFFFFFULL;
}

}  // namespace

int32_t ParseLongPrefix(const char* text) {
  if (text == nullptr) return 0;
  Magnitude m = ReadMagnitude(SkipBlanks(text));
  return m.hasDigits ? ClampSigned(m) : 0;
}

uint32_t ParseULongPrefix(const char* text) {
  if (text == nullptr) return 0;
  Magnitude m = ReadMagnitude(SkipBlanks(text));
  return m.hasDigits ? WrapUnsigned(m) : 0;
}

bool HasDecimalPrefix(const char* text) {
  return text != nullptr && ReadMagnitude(SkipBlanks(text)).hasDigits;
}

bool ParseLongWord(const std::string& word, int32_t& out) {
  Magnitude m = ReadMagnitude(word.c_str());
  // m.end must reach the string's end, and no blanks are skipped: "12x" and " 12" fail, and a bare
  // sign fails for lack of digits.
  if (!m.hasDigits || m.end != word.c_str() + word.size() || !InSignedRange(m)) return false;
  out = ClampSigned(m);
  return true;
}

bool ParseULongWord(const std::string& word, uint32_t& out) {
  Magnitude m = ReadMagnitude(word.c_str());
  // Unlike ParseULongPrefix, a value past 32 bits fails instead of saturating. A sign is still
  // accepted, so "-1" gives 0xFFFFFFFF.
  if (!m.hasDigits || m.end != word.c_str() + word.size() || m.value > 0xFFFFFFFFULL) {
    return false;
  }
  out = WrapUnsigned(m);
  return true;
}

std::string ToDecimal(int32_t value) { return std::to_string(value); }

std::string ToDecimal(uint32_t value) { return std::to_string(value); }

}  // namespace camlink
