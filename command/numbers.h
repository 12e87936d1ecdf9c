#ifndef CAMLINK_COMMAND_NUMBERS_H_
#define CAMLINK_COMMAND_NUMBERS_H_

#include <stdint.h>

#include <string>

namespace camlink {

// The two numeric conventions of exchanged files, with the results the
// camera's 32-bit long gives on every target.
//
// Prefix convention: leading blanks and one sign are allowed, conversion stops
// at the first non-digit, text without digits gives 0, and a value out of
// range is clamped (signed) or saturates to all ones (unsigned). An unsigned
// value with a leading "-" wraps modulo 2^32, as strtoul does.
int32_t ParseLongPrefix(const char* text);
uint32_t ParseULongPrefix(const char* text);
// False when the prefix convention finds no digits and so gives 0 ("x", "-").
bool HasDecimalPrefix(const char* text);

// Word convention: the whole word is an optional sign and digits, and its value
// fits 32 bits (for unsigned words a "-" wraps as above); otherwise the word is
// malformed and `out` is untouched.
bool ParseLongWord(const std::string& word, int32_t& out);
bool ParseULongWord(const std::string& word, uint32_t& out);

// Writes a value as decimal text with no padding.
std::string ToDecimal(int32_t value);
std::string ToDecimal(uint32_t value);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_NUMBERS_H_
