#ifndef CAMLINK_COMMAND_WORDS_H_
#define CAMLINK_COMMAND_WORDS_H_

#include <stddef.h>
#include <string.h>

#include <exception>
#include <string>
#include <vector>

namespace camlink {

// Splits a line at white space (blanks, tabs, carriage returns and the other
// C-locale space characters) into its words.
std::vector<std::string> SplitWords(const std::string& line);

// The tagged line syntax: "[TAG] value ...".
inline bool StartsWith(const std::string& line, const char* prefix) {
  return line.compare(0, strlen(prefix), prefix) == 0;
}

// Copies a word into a fixed-width text field, cut to the field's width less
// one so the terminator always fits; the rest of the field is left as it is.
template <size_t N>
void CopyToField(char (&field)[N], const std::string& word) {
  static_assert(N > 0, "field has room for the terminator");
  size_t n = word.size() < N - 1 ? word.size() : N - 1;
  memcpy(field, word.data(), n);
  field[n] = '\0';
}

// The text that `build` returns, or the empty text when building it raised a
// standard exception (memory ran out): no exception leaves the library's
// operations that hand back a text.
template <class Build>
std::string TextOrEmpty(Build build) {
  try {
    return build();
  } catch (const std::exception&) {
    return std::string();
  }
}

}  // namespace camlink

#endif  // CAMLINK_COMMAND_WORDS_H_
