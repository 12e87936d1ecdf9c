/*
 * Splits a line into words at C-locale white space.
 */
#include "command/words.h"

#include <ctype.h>

namespace camlink {

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < n && !isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Trailing blanks leave i == start, so no empty word is kept: "  a b " gives two words.
    if (i > start) words.emplace_back(line, start, i - start);
  }
  return words;
}

}  // namespace camlink
